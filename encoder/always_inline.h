// Inlining that the wide paths rely on: their small pieces must melt into the one function of
// each path that is built for its instructions.
#pragma once

#if defined(__GNUC__)
#define VANTREL_ALWAYS_INLINE [[gnu::always_inline]] inline
#else
#define VANTREL_ALWAYS_INLINE inline
#endif
