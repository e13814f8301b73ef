// Trees of random names and captions, written by the tool and loaded by the show's own
// loader through the real field reader and code page: every index that is written names
// exactly the files it came from with exactly their captions, less the pictures whose
// names no field can hold, each left out with a warning; or the tool refuses the tree
// naming a file or folder that no index file can carry.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "doubles/scratch_folder.h"
#include "index_tool/make_index.h"
#include "index_tool/name_checks.h"
#include "loaded_show.h"
#include "tagged_pictures.h"

namespace vistrama::index_tool {
namespace {

using testing::ScratchFolder;

constexpr int kTrees = 300;
constexpr std::uint32_t kFirstSeed = 20240617;

// What a piece of a name can do to an index file.
enum class Risk { None, InBig5, Always };

struct Piece {
  std::string bytes;
  Risk risk;
};

// Blanks, commas and quotes, CJK with a Big5 trail byte of 0x5C (許 B3 5C, 功 A5 5C),
// characters that Big5 lacks (简, 😀), and the bytes that break an index file.
const std::vector<Piece> kNamePieces = {
    {"a", Risk::None},      {"Z", Risk::None},    {"7", Risk::None},      {" ", Risk::None},
    {",", Risk::None},      {"'", Risk::None},    {".", Risk::None},      {"#&(", Risk::None},
    {"花", Risk::None},     {"許", Risk::None},   {"功", Risk::None},     {"港口", Risk::None},
    {":*?", Risk::None},    {"<|>", Risk::None},  {"~$%", Risk::None},    {"简", Risk::InBig5},
    {"😀", Risk::InBig5},    {"é", Risk::InBig5},  {"\"", Risk::None},     {"\\", Risk::Always},
    {"\x1A", Risk::Always}, {"\t", Risk::Always}, {"\xE9", Risk::Always}, {"\x7F", Risk::Always},
};

// The pieces at the start of kNamePieces that every index file can carry.
const int kHarmlessPieces = static_cast<int>(
    std::ranges::find_if(kNamePieces, [](const Piece& p) { return p.risk != Risk::None; }) -
    kNamePieces.begin());

// Starts of names that no field can hold whatever follows: a double quote at the start,
// or with a blank before it, or with a comma.
const std::vector<std::string> kUnholdableStarts = {"\"", " \"", "a,\"", "\"x\","};

// Whether no field of an index file can hold `text`, as the manual page says: a double
// quote together with a comma, a line end, a blank at either end or a double quote at
// the start.
bool NoFieldHolds(std::string_view text) {
  if (text.find('"') == std::string_view::npos) return false;
  return text.find_first_of(",\r\n") != std::string_view::npos || text.starts_with('"') ||
         text.starts_with(' ') || text.ends_with(' ');
}

const std::vector<std::string> kExtensions = {".jpg", ".JPG", ".png", ".gif", ".tiff", ".webp"};

// What the show must be able to open; its content only has to look like a JPEG.
const std::string kPicture = kTinyJpeg.substr(0, 20);

struct Entry {
  std::string hostPath;
  Risk risk = Risk::None;
};

struct Picture : Entry {
  std::optional<std::string> caption;  // from metadata; nothing: the name gives it
  bool content = true;                 // false: an empty or a text file, left out
};

struct Tree {
  std::vector<Entry> folders;
  std::vector<std::vector<Picture>> pictures;  // per folder, by name
  bool big5 = false;
};

class Generator {
 public:
  explicit Generator(std::uint32_t seed) : random_(seed) {}

  int Below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random_); }
  bool OneIn(int n) { return Below(n) == 0; }

  // Mostly harmless pieces, so that most trees are written; now and then any byte the
  // file system allows in a name.
  Entry Name(const std::string& folder, const std::string& extension) {
    Entry entry;
    std::string name;
    const int pieces = 1 + Below(4);
    for (int i = 0; i < pieces; ++i) {
      Piece piece = OneIn(12) ? kNamePieces[Below(static_cast<int>(kNamePieces.size()))]
                              : kNamePieces[Below(kHarmlessPieces)];
      if (OneIn(40)) piece = {std::string(1, static_cast<char>(1 + Below(255))), Risk::Always};
      if (piece.bytes == "/") piece = {"a", Risk::None};
      name += piece.bytes;
      entry.risk = std::max(entry.risk, piece.risk);
    }
    // Folders less often: one that no field can hold refuses the whole tree.
    if (OneIn(extension.empty() ? 40 : 8)) {
      name = kUnholdableStarts[Below(static_cast<int>(kUnholdableStarts.size()))] + name;
    }
    if (name == "." || name == "..") name += "a";
    entry.hostPath = folder + "/" + name + extension;
    return entry;
  }

  // A caption; Big5 lacks the characters of 简体, which makes the picture refusable there.
  std::optional<std::string> Caption(Risk& risk) {
    static const std::vector<std::string> kCaptionPieces = {
        "Roses",     " ",    ",",    "\"",   "\"Rose\", she said",
        "港口 日出", "許功", "\r\n", "\x1A", "\x01",
        "\xE9t\xE9", "  ",   "简体", "",     "\t tab"};
    if (OneIn(5)) return std::nullopt;
    if (OneIn(60)) return std::string(4100, 'x');
    std::string caption;
    const int pieces = Below(5);
    for (int i = 0; i < pieces; ++i) {
      caption += kCaptionPieces[Below(static_cast<int>(kCaptionPieces.size()))];
    }
    if (caption.find("简") != std::string::npos) risk = std::max(risk, Risk::InBig5);
    return caption;
  }

  Tree Make(const std::string& root) {
    Tree tree;
    tree.big5 = OneIn(2);
    const int folders = 1 + Below(3);
    std::set<std::string> folderPaths;
    for (int f = 0; f < folders; ++f) {
      Entry folder = Name(root, "");
      if (OneIn(3)) {
        const Entry inner = Name(folder.hostPath, "");
        folder = {inner.hostPath, std::max(folder.risk, inner.risk)};
      }
      if (!folderPaths.insert(folder.hostPath).second) continue;
      tree.folders.push_back(folder);
      std::map<std::string, Picture> byName;
      const int files = Below(6);
      for (int i = 0; i < files; ++i) {
        Picture picture;
        static_cast<Entry&>(picture) =
            Name(folder.hostPath, kExtensions[Below(static_cast<int>(kExtensions.size()))]);
        picture.caption = Caption(picture.risk);
        picture.content = !OneIn(10);
        byName.emplace(picture.hostPath, picture);
      }
      tree.pictures.emplace_back();
      for (auto& [path, picture] : byName) tree.pictures.back().push_back(picture);
    }
    return tree;
  }

 private:
  std::mt19937 random_;
};

bool Refusable(const Entry& entry, bool big5) {
  return entry.risk == Risk::Always || (big5 && entry.risk == Risk::InBig5);
}

// A folder is written as its path below the drive prefix, which is `root`.
bool FolderRefusable(const Entry& folder, bool big5, const std::string& root) {
  return Refusable(folder, big5) || NoFieldHolds(folder.hostPath.substr(root.size()));
}

std::string FileName(const std::string& hostPath) {
  return hostPath.substr(hostPath.rfind('/') + 1);
}

bool HasControlCharacter(const std::string& text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7F') return true;
  }
  return false;
}

struct Outcome {
  bool written = false;
  int leftOutByName = 0;  // pictures that no field could name, in a tree written
};

Outcome CheckTree(std::uint32_t seed) {
  ScratchFolder scratch;
  Generator generate(seed);
  const Tree tree = generate.Make(scratch.Path() + "/t");
  std::map<std::string, std::optional<std::string>> captions;
  for (const auto& folder : tree.pictures) {
    for (const Picture& picture : folder) {
      scratch.Write(picture.hostPath.substr(scratch.Path().size() + 1),
                    picture.content ? kPicture : std::string(generate.OneIn(2) ? "" : "text"));
      captions[picture.hostPath] = picture.caption;
    }
  }
  for (const Entry& folder : tree.folders) {
    scratch.MakeFolder(folder.hostPath.substr(scratch.Path().size() + 1));
  }

  IndexOptions options;
  options.order = PictureOrder::Name;
  options.big5 = tree.big5;
  options.settings.drivePrefix = scratch.Path();
  for (const Entry& folder : tree.folders) options.folders.push_back(folder.hostPath);
  std::string warnings;
  const auto warn = [&](const std::string& warning) { warnings += warning + "\n"; };
  const auto readMetadata = [&](const std::string& path) {
    return PictureMetadata{std::nullopt, captions.at(path)};
  };

  std::string index;
  try {
    index = MakeIndex(options, warn, readMetadata);
  } catch (const std::exception& refusal) {
    const std::string message = refusal.what();
    bool named = false;
    for (std::size_t f = 0; f < tree.folders.size(); ++f) {
      named = named || (FolderRefusable(tree.folders[f], tree.big5, scratch.Path()) &&
                        message.find(Printable(tree.folders[f].hostPath)) != std::string::npos);
      for (const Picture& picture : tree.pictures[f]) {
        named = named || (picture.content && Refusable(picture, tree.big5) &&
                          message.find(Printable(picture.hostPath)) != std::string::npos);
      }
    }
    EXPECT_TRUE(named) << "refused without naming a file that no index can carry: " << message;
    return {};
  }

  struct Expected {
    std::string hostPath;
    std::optional<std::string> caption;  // nothing: changed, with a warning
  };
  std::vector<Expected> expected;
  Outcome outcome{.written = true};
  for (const auto& folder : tree.pictures) {
    for (const Picture& picture : folder) {
      const std::string said = Printable(picture.hostPath) + ":";
      const bool warned = warnings.find(said) != std::string::npos;
      if (!picture.content) {
        EXPECT_TRUE(warned) << Printable(picture.hostPath) << " left out without a word";
        continue;
      }
      if (NoFieldHolds(FileName(picture.hostPath))) {
        EXPECT_NE(warnings.find(said + " left out"), std::string::npos)
            << Printable(picture.hostPath) << " left out without a word\n"
            << warnings;
        ++outcome.leftOutByName;
        continue;
      }
      const std::string stem =
          picture.hostPath.substr(picture.hostPath.rfind('/') + 1,
                                  picture.hostPath.rfind('.') - picture.hostPath.rfind('/') - 1);
      expected.push_back({picture.hostPath, picture.caption.value_or(stem)});
      if (warned) expected.back().caption.reset();
    }
  }
  const std::string file = scratch.Write("show.vtm", index);
  const std::vector<LoadedPicture> loaded = LoadShow(file);
  EXPECT_EQ(loaded.size(), expected.size()) << index;
  if (loaded.size() != expected.size()) return outcome;
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    EXPECT_EQ(loaded[i].hostPath, expected[i].hostPath) << "picture " << i + 1 << "\n" << index;
    if (!expected[i].caption) {
      // A caption that had to change says so, and comes out fit for a tooltip.
      EXPECT_FALSE(HasControlCharacter(loaded[i].caption)) << loaded[i].caption;
      EXPECT_LE(loaded[i].caption.size(), 4 * 4001u);
    } else {
      EXPECT_EQ(loaded[i].caption, expected[i].caption) << "picture " << i + 1 << "\n" << index;
    }
  }
  return outcome;
}

TEST(RandomTrees, ReadBackExactlyOrAreRefusedNamingTheFile) {
  testing::ScopedEnvironment environment;
  environment.UnmapAllDrives();
  int written = 0;
  int leavingOut = 0;  // trees written without a picture that no field could name
  for (int i = 0; i < kTrees; ++i) {
    const std::uint32_t seed = kFirstSeed + static_cast<std::uint32_t>(i);
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Outcome outcome = CheckTree(seed);
    written += outcome.written ? 1 : 0;
    leavingOut += outcome.leftOutByName > 0 ? 1 : 0;
    if (::testing::Test::HasFailure()) return;
  }
  // Every outcome must be common, or the trees prove little about one of them.
  std::cout << written << " of " << kTrees << " trees written, the others refused; " << leavingOut
            << " written without a picture whose name no field holds\n";
  EXPECT_GE(written, kTrees / 3);
  EXPECT_GE(kTrees - written, kTrees / 10);
  EXPECT_GE(leavingOut, kTrees / 10);
}

}  // namespace
}  // namespace vistrama::index_tool
