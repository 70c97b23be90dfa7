// The archiver module's one entry point, loaded at run time by the library
// name "unlha32.dll" and the function name "Unlha".
//
// Command line (the only form our archiver takes):
//
//     a [-a1] [-ji0] "ARCHIVE" "FILE"
//
//   a       creates ARCHIVE holding FILE as its one member, stored under FILE's
//           base name (the text after its last '/') with FILE's modification
//           time. ARCHIVE must not exist yet, or be an empty file (a name the
//           caller reserved); an archive with content is never touched,
//           because our archiver does not add to archives.
//   -a1     takes FILE whatever its permission bits; the member gets the plain
//           "archive" attribute. This is what our archiver always does; the
//           switch is accepted so that callers may state it.
//   -ji0    shows no window: no progress and no questions (the window handle
//           is not used). Again our archiver's only way of working.
//
// ARCHIVE is written unnamed in its folder and named only once complete,
// readable by its owner alone (0600); it is not synced to disk, so a caller
// that keeps it syncs it. FILE is read no further than its size when opened.
//
// Tokens are separated by blanks (spaces or tabs). Paths are in double
// quotes and cannot contain one; both are required and must not be empty.
// The member is compressed with -lh5- or stored with -lh0- when that is not
// smaller, under a level 0 header (level 2 for names over 221 bytes).
//
// Anything else creates no file and returns one of the nonzero codes below.
// `output` receives a short message (with the system's reason where a call
// failed, "cannot write the archive: No space left on device"), cut to outputSize - 1 bytes and
// always NUL-terminated; nothing is written to it when it is null or outputSize is 0.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

enum UnlhaResult {
    UnlhaOk = 0,
    UnlhaBadCommandLine = 1,  // a missing or unterminated quote, a missing path, extra text
    UnlhaUnknownCommand = 2,  // a command other than "a"
    UnlhaUnknownSwitch = 3,   // a switch other than -a1 and -ji0
    UnlhaInputUnreadable =
        4,  // FILE is missing, not a regular file, unreadable or changed while read
    UnlhaInputTooLarge = 5,  // FILE has 4 GiB or more, which an LZH header cannot state
    UnlhaArchiveExists = 6,  // ARCHIVE exists and is not an empty regular file
    UnlhaWriteFailed = 7,    // ARCHIVE could not be written (folder missing, full, read-only)
    UnlhaOutOfMemory = 8,
    UnlhaArchiveTooLarge = 9,  // ARCHIVE would grow past the process's file-size limit
};

int Unlha(void* window, const char* commandLine, char* output, unsigned long outputSize);

#ifdef __cplusplus
}
#endif
