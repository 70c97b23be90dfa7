// The choice among the ways one stage can run, for each stage with instruction-set paths: the
// first option the processor supports, in the order listed (the widest first, the portable one
// last), taken on first use; the tests route the stage through each option in turn.
#pragma once

#include <cstddef>

template <class Path, class Entry>
struct PathOption {
    Path path;
    const char* name;
    bool (*supported)();  // by this processor and this build
    Entry entry;
};

template <class Path, class Entry, std::size_t N>
class PathChoice {
  public:
    using Option = PathOption<Path, Entry>;

    explicit PathChoice(const Option (&list)[N]) : options(list) {
        while (selected + 1 < N && !options[selected].supported()) {
            ++selected;
        }
    }

    bool Supported(Path path) const {
        const Option* option = Find(path);
        return option != nullptr && option->supported();
    }
    const char* Name(Path path) const {
        const Option* option = Find(path);
        return option != nullptr ? option->name : "unknown";
    }
    Path Selected() const { return options[selected].path; }
    const Entry& SelectedEntry() const { return options[selected].entry; }

    // False, changing nothing, where the path is not supported.
    bool Select(Path path) {
        for (std::size_t i = 0; i < N; ++i) {
            if (options[i].path == path && options[i].supported()) {
                selected = i;
                return true;
            }
        }
        return false;
    }

  private:
    const Option* Find(Path path) const {
        for (std::size_t i = 0; i < N; ++i) {
            if (options[i].path == path) {
                return &options[i];
            }
        }
        return nullptr;
    }

    const Option (&options)[N];
    std::size_t selected = 0;
};

// Where the build has no wide paths, their options stay listed (for their names) but unsupported.
#ifdef VANTREL_WIDE_PATHS
#define VANTREL_WIDE_ENTRY(entry) entry
#define VANTREL_WIDE_SUPPORTED(condition) condition
#else
#define VANTREL_WIDE_ENTRY(entry) \
    {}
#define VANTREL_WIDE_SUPPORTED(condition) false
#endif
