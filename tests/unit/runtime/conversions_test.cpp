#include "runtime/conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "doubles/failure_matchers.h"

namespace vistrama {
namespace {

using testing::FailureNumberOf;
using testing::NumberOf;

constexpr auto kOverflow = FailureNumber::Overflow;
constexpr auto kTypeMismatch = FailureNumber::TypeMismatch;

TEST(TextToDouble, ReadsDecimalNumbers) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"2.5", 2.5},      {" 2.5 ", 2.5},     {"\t-3\t", -3},     {"+4", 4},
      {".5", 0.5},       {"5.", 5},          {"0004", 4},        {"1e3", 1000},
      {"1.5E-2", 0.015}, {"-0.125", -0.125}, {"0.0004", 0.0004}, {"1e-400", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToDouble(c.text), c.value) << c.text;
}

TEST(TextToDouble, RefusesTextThatIsNoNumber) {
  for (const char* text :
       {"",    "  ",  "abc", "1,5", "0x10",  "inf", "-inf", "nan", "Infinity", "1e",
        "1e+", "--1", "+-1", "1 2", "1.2.3", ".",   "-",    "+",   "e5",       "5 sec"}) {
    EXPECT_EQ(FailureNumberOf([&] { TextToDouble(text); }), NumberOf(kTypeMismatch)) << text;
  }
}

TEST(TextToDouble, NumberBeyondADoubleIsAnOverflow) {
  for (const std::string& text : {std::string("1e400"), std::string("-1e400"),
                                  "1" + std::string(400, '0'), std::string("0.001e312")}) {
    EXPECT_EQ(FailureNumberOf([&] { TextToDouble(text); }), NumberOf(kOverflow)) << text;
  }
}

TEST(DoubleToInt32, RoundsHalvesToTheEvenNeighbour) {
  const struct {
    double value;
    std::int32_t rounded;
  } cases[] = {
      {2.5, 2},
      {3.5, 4},
      {-2.5, -2},
      {-3.5, -4},
      {0.5, 0},
      {-0.5, 0},
      {1.5, 2},
      {2.4999999, 2},
      {2.5000001, 3},
      {767.5, 768},
      {766.5, 766},
      {0.0004 * 1000.0, 0},
      {2.5 * 1000.0, 2500},
      {2147483647.0, 2147483647},
      {2147483646.5, 2147483646},
      {-2147483648.0, std::numeric_limits<std::int32_t>::min()},
      {-2147483648.5, std::numeric_limits<std::int32_t>::min()},
  };
  for (const auto& c : cases) EXPECT_EQ(DoubleToInt32(c.value), c.rounded) << c.value;
}

TEST(DoubleToInt32, OverflowsOutsideTheSigned32BitRange) {
  const double infinity = std::numeric_limits<double>::infinity();
  for (const double value :
       {2147483647.5, 2147483648.0, std::nextafter(-2147483648.5, -infinity), -2147483649.0, 1e10,
        -1e10, infinity, -infinity, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_EQ(FailureNumberOf([&] { DoubleToInt32(value); }), NumberOf(kOverflow)) << value;
  }
}

TEST(TextToInt32, ConvertsThenRounds) {
  EXPECT_EQ(TextToInt32("2.5"), 2);
  EXPECT_EQ(TextToInt32(" 3.5 "), 4);
  EXPECT_EQ(TextToInt32("-2147483648"), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(FailureNumberOf([] { TextToInt32("2147483648"); }), NumberOf(kOverflow));
  EXPECT_EQ(FailureNumberOf([] { TextToInt32(""); }), NumberOf(kTypeMismatch));
}

TEST(NarrowToInt16, OverflowsOutsideTheSigned16BitRange) {
  EXPECT_EQ(NarrowToInt16(32767), 32767);
  EXPECT_EQ(NarrowToInt16(-32768), -32768);
  EXPECT_EQ(FailureNumberOf([] { NarrowToInt16(32768); }), NumberOf(kOverflow));
  EXPECT_EQ(FailureNumberOf([] { NarrowToInt16(-32769); }), NumberOf(kOverflow));
}

TEST(CheckedAdd, OverflowsAtTheEndsOfTheRange) {
  constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
  constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
  EXPECT_EQ(CheckedAdd(kMax - 1, 1), kMax);
  EXPECT_EQ(CheckedAdd(kMin, 0), kMin);
  EXPECT_EQ(FailureNumberOf([] { CheckedAdd(kMax, 1); }), NumberOf(kOverflow));
  EXPECT_EQ(FailureNumberOf([] { CheckedAdd(kMin, -1); }), NumberOf(kOverflow));
}

TEST(DoubleToText, WritesPlainDecimalWithoutTrailingZeros) {
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {3, "3"},
      {2.5, "2.5"},
      {0.5, "0.5"},
      {0, "0"},
      {-0.0, "0"},
      {-0.125, "-0.125"},
      {0.001, "0.001"},
      {0.1, "0.1"},
      {1234567, "1234567"},
      {2147483.647, "2147483.647"},
      {1e21, "1000000000000000000000"},
  };
  for (const auto& c : cases) EXPECT_EQ(DoubleToText(c.value), c.text) << c.text;
}

TEST(IntegerAndTruthToText, WritePlainWords) {
  EXPECT_EQ(Int32ToText(-5), "-5");
  EXPECT_EQ(Int32ToText(std::numeric_limits<std::int32_t>::min()), "-2147483648");
  EXPECT_EQ(Int32ToText(1000000), "1000000");
  EXPECT_EQ(TruthToText(kTrue), "True");
  EXPECT_EQ(TruthToText(1), "True");
  EXPECT_EQ(TruthToText(kFalse), "False");
}

TEST(TextToTruth, ReadsWordsInAnyCaseAndNumbers) {
  const struct {
    const char* text;
    Truth truth;
  } cases[] = {
      {"True", kTrue},   {"true", kTrue},   {"TRUE", kTrue}, {" tRuE\t", kTrue}, {"False", kFalse},
      {"false", kFalse}, {"FALSE", kFalse}, {"0", kFalse},   {"0.0", kFalse},    {"-0", kFalse},
      {"1", kTrue},      {"-1", kTrue},     {"2.5", kTrue},  {" 7 ", kTrue},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToTruth(c.text), c.truth) << c.text;
}

TEST(TextToTruth, RefusesOtherText) {
  for (const char* text : {"", "yes", "T", "truex", "on", "wahr"}) {
    EXPECT_EQ(FailureNumberOf([&] { TextToTruth(text); }), NumberOf(kTypeMismatch)) << text;
  }
  EXPECT_EQ(FailureNumberOf([] { TextToTruth("1e400"); }), NumberOf(kOverflow));
}

}  // namespace
}  // namespace vistrama
