#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/base/FileUtils.h"

using qe::FileUtils;
namespace fs = std::filesystem;

// root/          a.txt "root"   only.txt
// root/res/      a.txt "res"    b.txt "res-b"
// root/hd/       b.txt "hd"
TEST(FileUtilsTest, NamesAreLookedUpInSearchPathOrderThenAtTheRoot) {
  const fs::path root = fs::temp_directory_path() / ("qarvo-files-" + std::to_string(::getpid()));
  fs::create_directories(root / "res");
  fs::create_directories(root / "hd");
  std::ofstream(root / "a.txt") << "root";
  std::ofstream(root / "only.txt") << "";
  std::ofstream(root / "res/a.txt") << "res";
  std::ofstream(root / "res/b.txt") << "res-b";
  std::ofstream(root / "hd/b.txt") << "hd";

  FileUtils::destroyInstance();
  FileUtils* f = FileUtils::getInstance();
  f->setAssetRoot(root.string());
  EXPECT_EQ(f->getStringFromFile("a.txt"), "root");
  f->addSearchPath("res");  // appended, as the game does at launch
  EXPECT_EQ(f->getStringFromFile("a.txt"), "res");
  EXPECT_EQ(f->getStringFromFile("b.txt"), "res-b");
  f->addSearchPath("hd", true);
  f->addSearchPath("res");  // already there: no second entry
  EXPECT_EQ(f->getSearchPaths(), (std::vector<std::string>{"hd", "res"}));
  EXPECT_EQ(f->getStringFromFile("b.txt"), "hd");
  EXPECT_EQ(f->getStringFromFile("res/b.txt"), "res-b");  // paths under the root work too
  EXPECT_EQ(f->fullPathForFilename((root / "hd/b.txt").string()), (root / "hd/b.txt").string());

  std::string text = "x", error;
  EXPECT_TRUE(f->readFile("only.txt", text, &error));  // empty is fine
  EXPECT_TRUE(text.empty());
  EXPECT_FALSE(f->readFile("res", text, &error));  // a folder is not a file
  EXPECT_EQ(error, "res: file not found");
  EXPECT_TRUE(f->getDataFromFile("missing.png", &error).empty());
  EXPECT_EQ(error, "missing.png: file not found");
  EXPECT_FALSE(f->isFileExist(""));
  EXPECT_EQ(FileUtils::directoryOf("maps/level1.tmx"), "maps/");
  EXPECT_EQ(FileUtils::directoryOf("level1.tmx"), "");
  FileUtils::destroyInstance();
  fs::remove_all(root);
}

// The phone's layout: no asset folder, names relative for SDL to open (there, out of the
// package's assets; here, from the working directory). Reads go through SDL's RWops,
// whole however large.
TEST(FileUtilsTest, RelativeAssetRootReadsThroughSdlFromWhereThePlatformKeepsFiles) {
  const fs::path root = fs::temp_directory_path() / ("qarvo-rw-" + std::to_string(::getpid()));
  fs::create_directories(root / "res/maps");
  std::string big(200000, '\0');  // a few of the reader's 64 KiB blocks, and binary
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
  std::ofstream(root / "res/maps/big.bin", std::ios::binary) << big;
  std::ofstream(root / "top.txt") << "top";
  const fs::path before = fs::current_path();
  fs::current_path(root);

  FileUtils::destroyInstance();
  FileUtils* f = FileUtils::getInstance();
  f->setAssetRoot("");
  f->addSearchPath("res");
  EXPECT_EQ(f->fullPathForFilename("maps/big.bin"), "res/maps/big.bin");
  EXPECT_EQ(f->fullPathForFilename("top.txt"), "top.txt");
  std::string error;
  std::vector<uint8_t> data = f->getDataFromFile("maps/big.bin", &error);
  EXPECT_EQ(std::string(data.begin(), data.end()), big) << error;
  EXPECT_EQ(f->getStringFromFile("top.txt"), "top");
  EXPECT_FALSE(f->isFileExist("maps"));  // a folder is still no file
  EXPECT_FALSE(f->isFileExist("res/maps"));

  FileUtils::destroyInstance();
  fs::current_path(before);
  fs::remove_all(root);
}
