// Every value that FieldText writes reads back exactly through the show's field reader,
// and the values it refuses are those that no field can hold.
#include "index_tool/index_fields.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "doubles/memory_byte_source.h"
#include "platform/common/field_reader.h"

namespace vistrama::index_tool {
namespace {

struct FieldCase {
  const char* name;
  std::string value;
  std::optional<std::string> written;
};

void PrintTo(const FieldCase& c, std::ostream* out) {
  *out << c.name;
}

// The two fields of a picture record as the reader gives them back.
std::pair<std::string, std::string> ReadBack(const std::string& first, const std::string& second) {
  FieldReader reader(std::make_unique<testing::MemoryByteSource>(first + "," + second + "\r\n", 7));
  std::string a = reader.ReadField();
  return {a, reader.ReadField()};
}

class FieldTextCases : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldTextCases, ReadsBackExactlyOrIsRefused) {
  const FieldCase& c = GetParam();
  const std::optional<std::string> written = FieldText(c.value);
  EXPECT_EQ(written, c.written);
  if (written) {
    EXPECT_EQ(ReadBack(*written, *written), std::make_pair(c.value, c.value));
  }
}

INSTANTIATE_TEST_SUITE_P(
    IndexTool, FieldTextCases,
    ::testing::Values(FieldCase{"Plain", "Roses in June", "Roses in June"},
                      FieldCase{"Empty", "", ""},
                      FieldCase{"Comma", "The harbour, at dawn", "\"The harbour, at dawn\""},
                      FieldCase{"LineEnd", "two\r\nlines", "\"two\r\nlines\""},
                      FieldCase{"Blanks", "  padded\t", "\"  padded\t\""},
                      FieldCase{"Chinese", "花開, 港口", "\"花開, 港口\""},
                      FieldCase{"InnerQuote", "The \"Rose\" garden", "The \"Rose\" garden"},
                      FieldCase{"QuoteAndComma", "\"Rose\", she said", std::nullopt},
                      FieldCase{"LeadingQuote", "\"Rose\" garden", std::nullopt},
                      FieldCase{"QuoteAndBlank", "Rose \"garden\" ", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WithTypographicQuotes, OpensAndClosesInTurnAndThenReadsBack) {
  const std::string caption = WithTypographicQuotes("\"Rose\", she said, \"red\"");
  EXPECT_EQ(caption, "\u201CRose\u201D, she said, \u201Cred\u201D");
  const std::optional<std::string> written = FieldText(caption);
  ASSERT_TRUE(written);
  EXPECT_EQ(ReadBack("a.jpg", *written).second, caption);
}

}  // namespace
}  // namespace vistrama::index_tool
