// The command line for node reads and writes the disk directly. The
// toolchain's own fsync looks for a mounted file system that such files do
// not have, and fails; this one hands the sync to the disk.
mergeInto(LibraryManager.library, {
  fd_sync__deps: ['$SYSCALLS', '$ERRNO_CODES'],
  fd_sync: function(fd) {
    try {
      var stream = SYSCALLS.getStreamFromFD(fd);
      require('fs').fsyncSync(stream.nfd);
      return 0;
    } catch (e) {
      if (e.code && ERRNO_CODES[e.code]) return ERRNO_CODES[e.code];
      if (typeof FS == 'undefined' || !(e instanceof FS.ErrnoError)) throw e;
      return e.errno;
    }
  },
});
