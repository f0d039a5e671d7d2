/*
 * Feeds inline XML and small temporary files to PlistReader and checks the Value trees, the
 * lenient conversions of Value and the error texts. The parse tests pass a file name that serves
 * only as the prefix of messages. The file test goes through the FileUtils singleton, whose asset
 * root it points at a directory of its own. A refused document gives false and a null Value from
 * parse, but an empty container and one logged line from the read functions.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "LogCapture.h"
#include "engine/base/FileUtils.h"
#include "engine/base/PlistReader.h"

using namespace qe;

namespace {
// Wraps the body in a plist root so that a test writes only the value element. A failure is
// recorded without stopping the test, so the caller still has to check the type it got.
Value parsed(const std::string& body) {
  Value v;
  std::string error;
  EXPECT_TRUE(PlistReader::parse("<?xml version=\"1.0\"?><plist version=\"1.0\">" + body + "</plist>", "t.plist", v,
                                 error))
      << error;
  return v;
}
}  // namespace

TEST(PlistReaderTest, ReadsEveryValueKindIntoDictionariesAndArrays) {
  // Blanks around 120 must not spoil the number, and the line break inside the base64 data must be
  // skipped: both halves together give "hello".
  Value v = parsed(R"(<dict>
      <key>maxParticles</key><integer> 120 </integer>
      <key>angle</key><real>-90.5</real>
      <key>big</key><integer>3000000000</integer>
      <key>name</key><string>fire &amp; smoke</string>
      <key>on</key><true/>
      <key>off</key><false/>
      <key>empty</key><string></string>
      <key>blob</key><data>aGVs
        bG8=</data>
      <key>frames</key><array><string>a.png</string><dict><key>x</key><integer>3</integer></dict><array/></array>
    </dict>)");
  ASSERT_EQ(v.getType(), Value::Type::Map);
  const ValueMap& m = v.asValueMap();
  EXPECT_EQ(valueAt(m, "maxParticles"), Value(120));
  EXPECT_EQ(valueAt(m, "angle").asFloat(), -90.5f);
  EXPECT_EQ(valueAt(m, "big").asDouble(), 3e9);  // too big for an int: kept as a number
  EXPECT_EQ(valueAt(m, "name").asString(), "fire & smoke");
  EXPECT_TRUE(valueAt(m, "on").asBool());
  EXPECT_FALSE(valueAt(m, "off").asBool());
  EXPECT_EQ(valueAt(m, "empty"), Value(""));
  EXPECT_EQ(valueAt(m, "blob").asString(), "hello");
  const ValueVector& frames = valueAt(m, "frames").asValueVector();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].asString(), "a.png");
  EXPECT_EQ(valueAt(frames[1].asValueMap(), "x").asInt(), 3);
  EXPECT_TRUE(frames[2].asValueVector().empty());
  EXPECT_TRUE(valueAt(m, "missing").isNull());
}

// The lenient reads that data files need, and what they give for values of the wrong type.
TEST(PlistReaderTest, ValuesConvertLenientlyAndClampWhatDoesNotFit) {
  // Each row holds one source and what all four conversions must give. The conversions of one text
  // can disagree: "true" is true as a bool but 0 as a number. "2.75" loses its fraction as an int,
  // and 1e20 is clamped to INT_MAX there while the float keeps it.
  const struct {
    Value v;
    int asInt;
    float asFloat;
    bool asBool;
    const char* asString;
  } cases[] = {
      {Value("12"), 12, 12.f, true, "12"},
      {Value("2.75"), 2, 2.75f, true, "2.75"},
      {Value("true"), 0, 0.f, true, "true"},
      {Value("false"), 0, 0.f, false, "false"},
      {Value("0"), 0, 0.f, false, "0"},
      {Value("junk"), 0, 0.f, false, "junk"},
      {Value(7), 7, 7.f, true, "7"},
      {Value(0.5f), 0, 0.5f, true, "0.5"},
      {Value(1e20), INT_MAX, 1e20f, true, "1e+20"},
      {Value(-1e20), INT_MIN, -1e20f, true, "-1e+20"},
      {Value(true), 1, 1.f, true, "true"},
      {Value(), 0, 0.f, false, ""},
      {Value(ValueVector{Value(1)}), 0, 0.f, false, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asString);
    EXPECT_EQ(c.v.asInt(), c.asInt);
    EXPECT_EQ(c.v.asFloat(), c.asFloat);
    EXPECT_EQ(c.v.asBool(), c.asBool);
    EXPECT_EQ(c.v.asString(), c.asString);
  }
  EXPECT_TRUE(Value(5).asValueMap().empty());  // not a dict: an empty one
}

TEST(PlistReaderTest, BadDocumentsAreRefusedWithTheFileThePlaceAndTheReason) {
  // Where a reason names a place, it is a path into the document: /n is the value under key n, [1]
  // the second array element.
  const struct {
    const char* doc;
    const char* reason;
  } cases[] = {
      {"", "XML error"},
      {"<plist><dict><key>a</key>", "XML error"},
      {"<dict/>", "no <plist> root"},
      {"<plist></plist>", "empty <plist>"},
      {"<plist><dict><key>a</key></dict></plist>", "/a: key without a value"},
      {"<plist><dict><string>x</string></dict></plist>", "<string> where a <key> was expected"},
      {"<plist><dict><key>n</key><integer>12x</integer></dict></plist>", "/n: bad integer \"12x\""},
      {"<plist><dict><key>n</key><integer>99999999999999999999</integer></dict></plist>", "bad integer"},
      {"<plist><array><real>1</real><real>fast</real></array></plist>", "[1]: bad real \"fast\""},
      {"<plist><dict><key>d</key><data>@@@</data></dict></plist>", "/d: bad base64 data"},
      {"<plist><dict><key>c</key><colour/></dict></plist>", "unknown element <colour>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.doc);
    // Starts as a non-null value, so the null check below shows that a failed parse resets its
    // output.
    Value v(1);
    std::string error;
    EXPECT_FALSE(PlistReader::parse(c.doc, "fx/fire.plist", v, error));
    EXPECT_TRUE(v.isNull());
    // A search backwards from position 0 can match only at the start, which makes this a prefix
    // test.
    EXPECT_EQ(error.rfind("fx/fire.plist: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  // Deep nesting that is never closed must come back as an ordinary error, however many levels the
  // parser has entered.
  std::string deep = "<plist>";
  for (int i = 0; i < 5000; ++i) deep += "<array>";
  Value v;
  std::string error;
  EXPECT_FALSE(PlistReader::parse(deep, "deep.plist", v, error));
  EXPECT_NE(error.find("deep.plist: "), std::string::npos) << error;
}

TEST(PlistReaderTest, FileReadsLogTheFailureAndGiveAnEmptyResult) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("qarvo-plist-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "list.plist") << "<plist><array><integer>1</integer></array></plist>";
  // The closing plist tag is left out, so this fails as XML before the key without a value
  // matters.
  std::ofstream(dir / "bad.plist") << "<plist><dict><key>a</key></dict>";
  FileUtils* files = FileUtils::getInstance();
  files->setAssetRoot(dir.string());
  LogCapture log;
  std::string error;
  EXPECT_TRUE(PlistReader::readDictionary("nowhere.plist", &error).empty());
  EXPECT_EQ(error, "nowhere.plist: file not found");
  EXPECT_TRUE(PlistReader::readDictionary("list.plist", &error).empty());
  EXPECT_EQ(error, "list.plist: root is not a dict");
  EXPECT_EQ(PlistReader::readArray("list.plist").size(), 1u);
  EXPECT_TRUE(PlistReader::readDictionary("bad.plist").empty());
  // One line for each failed read: the missing file, the array read as a dictionary and the broken
  // XML. The successful readArray adds none.
  EXPECT_EQ(log.lines.size(), 3u);
  EXPECT_TRUE(log.contains("E/plist: nowhere.plist: file not found"));
  EXPECT_TRUE(log.contains("E/plist: bad.plist: XML error"));
  // Drops the instance that still points at the directory about to be deleted, so later tests do
  // not inherit that root.
  FileUtils::destroyInstance();
  fs::remove_all(dir);
}
