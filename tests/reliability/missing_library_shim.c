/* A preloaded library that makes the loader refuse one shared library, as on
 * a system where it is not installed: dlopen of a soname named in
 * VANTREL_MISSING_LIBRARY (one, or several separated by colons) fails, and the next dlerror gives
 * the loader's usual
 * "<soname>: cannot open shared object file: No such file or directory".
 * Every other dlopen goes through. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static char pendingError[512]; /* empty: no refusal to report */

static int Refused(const char* file) {
    const char* list = getenv("VANTREL_MISSING_LIBRARY");
    const size_t length = strlen(file);
    for (const char* at = list; at != NULL && *at != '\0';) {
        const char* end = strchr(at, ':');
        const size_t itemLength = end != NULL ? (size_t)(end - at) : strlen(at);
        if (itemLength == length && strncmp(at, file, length) == 0) {
            return 1;
        }
        at = end != NULL ? end + 1 : at + itemLength;
    }
    return 0;
}

void* dlopen(const char* file, int mode) {
    static void* (*realDlopen)(const char*, int);
    if (realDlopen == NULL) {
        void* found = dlsym(RTLD_NEXT, "dlopen");
        memcpy(&realDlopen, &found, sizeof found);
    }
    if (file != NULL && Refused(file)) {
        snprintf(pendingError, sizeof pendingError,
                 "%s: cannot open shared object file: No such file or directory", file);
        return NULL;
    }
    return realDlopen(file, mode);
}

char* dlerror(void) {
    static char reported[sizeof pendingError];
    static char* (*realDlerror)(void);
    if (pendingError[0] != '\0') {
        memcpy(reported, pendingError, sizeof reported);
        pendingError[0] = '\0';
        return reported;
    }
    if (realDlerror == NULL) {
        void* found = dlsym(RTLD_NEXT, "dlerror");
        memcpy(&realDlerror, &found, sizeof found);
    }
    return realDlerror();
}
