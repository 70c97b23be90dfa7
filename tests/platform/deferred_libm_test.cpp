// The maths calls a statically linked libpng makes reach libm through
// wrappers that load it on first use; this program is linked the same way,
// so its own calls below go through them.
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Read through volatile, so that the compiler cannot work the calls out itself.
double Opaque(double value) {
    volatile double kept = value;
    return kept;
}

TEST(PlatformDeferredLibm, EachWrappedCallGivesLibmsAnswer) {
    EXPECT_EQ(std::pow(Opaque(2.0), Opaque(10.0)), 1024.0) << "base and exponent in order";
    EXPECT_EQ(std::pow(Opaque(10.0), Opaque(-1.0)), 0.1);
    EXPECT_EQ(std::floor(Opaque(-2.5)), -3.0);
    EXPECT_EQ(std::floor(Opaque(2.5)), 2.0);
    int exponent = 0;
    EXPECT_EQ(std::frexp(Opaque(48.0), &exponent), 0.75);
    EXPECT_EQ(exponent, 6);
    double whole = 0.0;
    EXPECT_EQ(std::modf(Opaque(-3.25), &whole), -0.25);
    EXPECT_EQ(whole, -3.0);
}

}  // namespace
