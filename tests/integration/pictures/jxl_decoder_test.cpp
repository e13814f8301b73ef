#include "platform/pictures/jxl_decoder.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <cstdint>
#include <string>

#include "integration/pictures/decoder_probe.h"
#include "integration/pictures/encoded_by_tool.h"

namespace vistrama {
namespace {

using testing::DecodeCase;
using testing::FileCase;
using testing::kMarkedProbes;
using testing::MarkedPicture;

QByteArray Jxl(const QImage& picture, const char* distance) {
  return testing::EncodedByTool(picture, "cjxl", {"{in}", "{out}", "-d", distance, "-e", "3"},
                                "jxl");
}

// Bits as a JPEG XL codestream packs them, lowest bit first.
class Bits {
 public:
  void Put(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i, ++used_) {
      if (used_ % 8 == 0) bytes_.append('\0');
      if ((value >> i & 1U) != 0) bytes_[bytes_.size() - 1] |= static_cast<char>(1 << (used_ % 8));
    }
  }
  QByteArray bytes() const { return bytes_; }

 private:
  QByteArray bytes_;
  int used_ = 0;
};

// A codestream whose size header claims `width` x `height` (each at most 2^18), with
// default metadata, and nothing after it.
QByteArray CodestreamClaiming(std::uint32_t width, std::uint32_t height) {
  Bits bits;
  bits.Put(0, 1);
  bits.Put(2, 2);
  bits.Put(height - 1, 18);
  bits.Put(0, 3);
  bits.Put(2, 2);
  bits.Put(width - 1, 18);
  bits.Put(1, 1);
  bits.Put(0, 32);
  return QByteArray("\xFF\x0A", 2) + bits.bytes();
}

TEST(JxlSignatureTest, TellsCodestreamAndContainer) {
  EXPECT_TRUE(testing::Recognises("jxl", Jxl(MarkedPicture({64, 48}), "1").left(16)));
  EXPECT_TRUE(testing::Recognises("jxl", QByteArray("\0\0\0\x0CJXL \x0D\x0A\x87\x0A", 12)));
  EXPECT_FALSE(testing::Recognises("jxl", QByteArray("\xFF\xD8\xFF\xE0", 4)));
}

class JxlDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(JxlDecodeTest, DecodesAtTheDrawnSizeOverBlack) {
  testing::ExpectDecodedAsInRow(DecodeJxl, GetParam());
}

// The large lossy picture spans several groups a side, which arrive in no set order.
INSTANTIATE_TEST_SUITE_P(Pictures, JxlDecodeTest,
                         ::testing::Values(DecodeCase{"lossy_over_many_groups_scaled",
                                                      [] {
                                                        return Jxl(MarkedPicture({1100, 900}), "1");
                                                      },
                                                      {550, 450},
                                                      {1100, 900},
                                                      {550, 450},
                                                      kMarkedProbes},
                                           DecodeCase{"lossless_at_its_size",
                                                      [] {
                                                        return Jxl(MarkedPicture({300, 200}), "0");
                                                      },
                                                      {800, 600},
                                                      {300, 200},
                                                      {300, 200},
                                                      kMarkedProbes},
                                           DecodeCase{
                                               "lossless_with_alpha_over_black",
                                               [] {
                                                 return Jxl(testing::RedBands({300, 150}), "0");
                                               },
                                               {150, 75},
                                               {300, 150},
                                               {150, 75},
                                               testing::kRedBandsOverBlack}),
                         [](const auto& info) { return std::string(info.param.name); });

class JxlFailureTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(JxlFailureTest, RaisesInvalidPicture) {
  testing::ExpectInvalidPicture(DecodeJxl, GetParam().file());
}

INSTANTIATE_TEST_SUITE_P(
    Files, JxlFailureTest,
    ::testing::Values(
        FileCase{"signature_only", [] { return QByteArray("\xFF\x0A", 2); }},
        FileCase{"lossy_cut_short",
                 [] {
                   return testing::FirstTwoThirds(Jxl(MarkedPicture({640, 480}), "1"));
                 }},
        FileCase{"lossless_cut_short",
                 [] {
                   return testing::FirstTwoThirds(Jxl(MarkedPicture({640, 480}), "0"));
                 }},
        FileCase{"claiming_60000_square", [] { return CodestreamClaiming(60'000, 60'000); }},
        FileCase{"claiming_18000_by_16000", [] { return CodestreamClaiming(18'000, 16'000); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JxlBombTest, HeaderClaimingAHugePictureStaysWithinMemory) {
  testing::ExpectBombDefused(DecodeJxl, CodestreamClaiming(60'000, 60'000),
                             "jxl_claiming_60000_square");
}

}  // namespace
}  // namespace vistrama
