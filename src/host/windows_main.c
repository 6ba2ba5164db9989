// The program's entry on Windows: the command line arrives as UTF-16 and
// the game takes it as UTF-8, as everywhere else; its output is the same
// bytes as elsewhere too, with no carriage return put before a line feed.
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <windows.h>

int main(int argc, char** argv);

int wmain(int argc, wchar_t** argv) {
  char** utf8 = calloc((size_t)argc + 1, sizeof *utf8);
  if (utf8 == NULL) return 1;
  for (int i = 0; i < argc; ++i) {
    int size = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, NULL, 0, NULL, NULL);
    utf8[i] = malloc(size > 0 ? (size_t)size : 1);
    if (utf8[i] == NULL) return 1;
    utf8[i][0] = '\0';
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, utf8[i], size, NULL, NULL);
  }
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  return main(argc, utf8);
}
