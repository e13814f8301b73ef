#include "platform/pictures/png/png_idat.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <cstdint>
#include <string>
#include <vector>

#include "unit/platform/pictures/crc32.h"

namespace vistrama {
namespace {

using testing::Crc32;

std::string Big32(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

std::string Chunk(const std::string& type, const std::string& data) {
  return Big32(static_cast<std::uint32_t>(data.size())) + type + data + Big32(Crc32(type + data));
}

std::string Idat(const std::string& data) {
  return Chunk("IDAT", data);
}

// A chunk whose CRC is off by one bit.
std::string BadCrc(std::string chunk) {
  chunk.back() = static_cast<char>(chunk.back() ^ 1);
  return chunk;
}

// A chunk header that claims `length` bytes, whatever follows.
std::string Header(std::uint32_t length, const std::string& type) {
  return Big32(length) + type;
}

const std::string kEnd = Chunk("IEND", "");

// What the reader gives from the stream after the first IDAT chunk's header, read `step`
// bytes at a time. The chunk that follows counts only when the data is whole.
struct Outcome {
  std::string data;
  bool damaged = false;
  std::string following;

  bool operator==(const Outcome& other) const {
    return data == other.data && damaged == other.damaged &&
           (damaged || following == other.following);
  }
};

void PrintTo(const Outcome& outcome, std::ostream* out) {
  *out << "data of " << outcome.data.size() << " bytes, " << (outcome.damaged ? "damaged" : "whole")
       << ", then \"" << outcome.following.substr(4) << "\"";
}

Outcome Read(const std::string& afterHeader, std::uint32_t firstLength, std::size_t step = 7) {
  QBuffer file;
  file.setData(QByteArray::fromStdString(afterHeader));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  PngIdatReader idat(file, firstLength);
  Outcome outcome;
  std::vector<std::uint8_t> piece(step);
  // Each read gives a byte at least, or ends the data: never more reads than bytes.
  for (std::size_t reads = 0; reads <= afterHeader.size(); ++reads) {
    const std::size_t count = idat.Read(piece.data(), piece.size());
    if (count == 0) break;
    EXPECT_LE(count, step);
    outcome.data.append(reinterpret_cast<const char*>(piece.data()), count);
  }
  EXPECT_EQ(idat.Read(piece.data(), piece.size()), 0U) << "more data after the end";
  outcome.damaged = idat.Damaged();
  outcome.following.assign(idat.Following().begin(), idat.Following().end());
  return outcome;
}

// The stream after the first chunk's header, and that chunk's length.
Outcome ReadChunks(const std::string& first, const std::string& rest, std::size_t step = 7) {
  return Read(first.substr(8) + rest, static_cast<std::uint32_t>(first.size() - 12), step);
}

const std::string kNoHeader(8, '\0');

TEST(PngIdatReader, ReadsTheIdatChunksInTurn) {
  std::string manyEmpty;
  for (int i = 0; i < 1000; ++i) manyEmpty += Idat("");
  const std::string text = Chunk("tEXt", std::string("a\0b", 3));
  const struct {
    const char* what;
    Outcome outcome;
    Outcome expected;
  } cases[] = {
      {"one", ReadChunks(Idat("compressed"), kEnd), {"compressed", false, kEnd.substr(0, 8)}},
      {"three",
       ReadChunks(Idat("one "), Idat("two ") + Idat("three") + kEnd),
       {"one two three", false, kEnd.substr(0, 8)}},
      {"an empty first",
       ReadChunks(Idat(""), Idat("data") + kEnd),
       {"data", false, kEnd.substr(0, 8)}},
      {"an empty one between",
       ReadChunks(Idat("da"), Idat("") + Idat("ta") + kEnd),
       {"data", false, kEnd.substr(0, 8)}},
      {"a thousand empty ones",
       ReadChunks(Idat(""), manyEmpty + kEnd),
       {"", false, kEnd.substr(0, 8)}},
      {"split by another chunk",
       ReadChunks(Idat("first"), text + Idat("second") + kEnd),
       {"first", false, text.substr(0, 8)}},
      {"the next an idat in lower case",
       ReadChunks(Idat("data"), Chunk("idat", "x") + kEnd),
       {"data", false, Chunk("idat", "x").substr(0, 8)}},
      {"a byte at a time",
       ReadChunks(Idat("one "), Idat("two") + kEnd, 1),
       {"one two", false, kEnd.substr(0, 8)}},
      {"in pieces larger than the chunks",
       ReadChunks(Idat("one "), Idat("two") + kEnd, 4096),
       {"one two", false, kEnd.substr(0, 8)}},
      {"the first CRC wrong", ReadChunks(BadCrc(Idat("data")), kEnd), {"data", true, kNoHeader}},
      {"a later CRC wrong",
       ReadChunks(Idat("da"), BadCrc(Idat("ta")) + kEnd),
       {"data", true, kNoHeader}},
      {"an empty chunk's CRC wrong",
       ReadChunks(Idat("data"), BadCrc(Idat("")) + kEnd),
       {"data", true, kNoHeader}},
      {"a CRC of the data without the type",
       ReadChunks(Idat("data"), Header(2, "IDAT") + "ta" + Big32(Crc32("ta")) + kEnd),
       {"datata", true, kNoHeader}},
      {"the next over the longest length",
       ReadChunks(Idat("data"), Header(0x80000000, "IDAT") + "more" + kEnd),
       {"data", true, kNoHeader}},
      {"the next of length 2^32 - 1",
       ReadChunks(Idat("data"), Header(0xFFFFFFFF, "IDAT") + "more" + kEnd),
       {"data", true, kNoHeader}},
      // A read fills its 7 bytes from the next chunk before that chunk is found cut.
      {"the next of the longest length, cut short",
       ReadChunks(Idat("data"), Header(0x7FFFFFFF, "IDAT") + "more"),
       {"datamor", true, kNoHeader}},
      {"the first longer than the file", Read("data", 100), {"", true, kNoHeader}},
      {"the next longer than the file",
       ReadChunks(Idat("da"), Header(100, "IDAT") + "ta"),
       {"da", true, kNoHeader}},
      {"nothing after the last CRC", ReadChunks(Idat("data"), ""), {"data", true, kNoHeader}},
      {"the next header cut short",
       ReadChunks(Idat("data"), kEnd.substr(0, 7)),
       {"data", true, kNoHeader}},
      {"the CRC cut short", Read(Idat("data").substr(8, 6), 4), {"data", true, kNoHeader}},
      {"nothing at all", Read("", 0), {"", true, kNoHeader}},
  };
  for (const auto& c : cases) EXPECT_EQ(c.outcome, c.expected) << c.what;
}

// However finely a file cuts its data into chunks, each read is filled whole until the
// data ends: a caller's step costs what its bytes cost, not what its chunks do.
TEST(PngIdatReader, FillsEachReadAcrossChunks) {
  std::string rest;
  for (int i = 1; i < 1000; ++i) rest += Idat(std::string(1, static_cast<char>(i)));
  rest += Idat("") + kEnd;
  const std::string first = Idat(std::string(1, '\0'));
  QBuffer file;
  file.setData(QByteArray::fromStdString(first.substr(8) + rest));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  PngIdatReader idat(file, 1);
  std::vector<std::uint8_t> piece(300);
  std::vector<std::size_t> counts;
  std::string data;
  for (std::size_t count = 1; count > 0 && counts.size() < 1000;) {
    count = idat.Read(piece.data(), piece.size());
    counts.push_back(count);
    data.append(reinterpret_cast<const char*>(piece.data()), count);
  }
  EXPECT_EQ(counts, (std::vector<std::size_t>{300, 300, 300, 100, 0}));
  ASSERT_EQ(data.size(), 1000U);
  for (std::size_t i = 0; i < data.size(); ++i) {
    ASSERT_EQ(static_cast<std::uint8_t>(data[i]), static_cast<std::uint8_t>(i)) << "at " << i;
  }
  EXPECT_FALSE(idat.Damaged());
}

TEST(PngIdatReader, ReadsAFileCutAtEveryByteAsDamaged) {
  const std::string first = Idat("first data");
  const std::string stream = first.substr(8) + Idat("") + Idat("second") + kEnd;
  const std::string whole = "first datasecond";
  for (std::size_t size = 0; size < stream.size() - kEnd.size() + 8; ++size) {
    const Outcome outcome = Read(stream.substr(0, size), 10, 3);
    EXPECT_TRUE(outcome.damaged) << "cut to " << size;
    EXPECT_EQ(outcome.data, whole.substr(0, outcome.data.size())) << "cut to " << size;
  }
  EXPECT_EQ(Read(stream, 10, 3), (Outcome{whole, false, kEnd.substr(0, 8)}));
}

TEST(PngIdatChunks, ReadTheHeader) {
  const auto header = [](const std::string& bytes) {
    PngChunkHeader out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<std::uint8_t>(bytes[i]);
    return out;
  };
  EXPECT_EQ(PngChunkLength(header(Header(0xFFFFFFFF, "IDAT"))), 0xFFFFFFFFU);
  EXPECT_EQ(PngChunkLength(header(Header(0x01020304, "IDAT"))), 0x01020304U);
  EXPECT_TRUE(IsPngIdat(header(Header(0, "IDAT"))));
  EXPECT_FALSE(IsPngIdat(header(Header(0, "idat"))));
  EXPECT_FALSE(IsPngIdat(header(Header(0, "IDAx"))));
  EXPECT_FALSE(IsPngIdat(header(Header(0, "IEND"))));
}

}  // namespace
}  // namespace vistrama
