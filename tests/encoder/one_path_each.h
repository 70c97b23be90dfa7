// Routes one stage of the encoder through each of its instruction-set paths in turn: a test
// parameterised by the path runs on it, or is skipped where this processor or build lacks it,
// and the path chosen before is back in place afterwards.
#pragma once

#include <gtest/gtest.h>

template <class Path, bool (*selectPath)(Path), Path (*selectedPath)(),
          const char* (*pathName)(Path)>
class OnePathEach : public testing::TestWithParam<Path> {
  protected:
    void SetUp() override {
        if (!selectPath(this->GetParam())) {
            GTEST_SKIP() << pathName(this->GetParam()) << " is not available here";
        }
    }
    void TearDown() override { selectPath(chosen); }

  private:
    const Path chosen = selectedPath();
};
