#include "framework/print/zf_xml.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/os/path_map.h"

namespace juv {
namespace {

std::string Bare(std::string xml) {
  std::string out;
  for (char c : xml) {
    if (c != '\n' && c != ' ') out.push_back(c);
  }
  return out;
}

class ZfXmlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    xml_.EmitBom(false);
    xml_.Tag("r");
  }
  std::string Body() {
    std::string all = Bare(xml_.GetXml());
    const size_t end = all.find("?>");
    return end == std::string::npos ? all : all.substr(end + 2);
  }
  ZfXml xml_;
};

TEST_F(ZfXmlTest, CreationOrderIsDocumentOrder) {
  EXPECT_TRUE(xml_.UpdateChildContent("a|c", "1"));
  EXPECT_TRUE(xml_.UpdateChildContent("a|b", "2"));
  EXPECT_TRUE(xml_.UpdateChildContent("z", "3"));
  EXPECT_TRUE(xml_.UpdateChildContent("a|c", "4"));  // the same element again
  EXPECT_EQ(Body(), "<r><a><c>4</c><b>2</b></a><z>3</z></r>");
}

TEST_F(ZfXmlTest, IndexesSelectAppendOrRefuse) {
  struct Case {
    const char* path;
    bool ok;
  };
  constexpr Case kCases[] = {
      {"n[0]|x", true},       // first one, made
      {"n[ 1 ]|x", true},     // blanks inside the brackets; appends the second
      {"n|y", true},          // no index: the first
      {"n[3]|x", false},      // would leave a gap
      {"n[1", false},         // malformed
      {"n[a]", false},        // not a number
      {"", false},            // no tag
      {"n||x", false},        // empty step
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(xml_.UpdateChildContent(c.path, "v"), c.ok);
  }
  EXPECT_EQ(Body(), "<r><n><x>v</x><y>v</y></n><n><x>v</x></n></r>");
}

TEST_F(ZfXmlTest, AttributesKeepCallOrderAndUpdateAtPath) {
  xml_.AddAttribute("xmlns:b", "2");
  xml_.AddAttribute("xmlns:a", "1");
  EXPECT_TRUE(xml_.UpdateAttrAt("d|e", true, "format", "102"));
  EXPECT_TRUE(xml_.UpdateAttrAt("d|e", true, "format", "103"));
  EXPECT_FALSE(xml_.UpdateAttrAt("d|f", false, "format", "102"));
  EXPECT_EQ(Body(), "<rxmlns:b=\"2\"xmlns:a=\"1\"><d><eformat=\"103\"/></d></r>");
}

TEST_F(ZfXmlTest, TextIsStoredAsUtf8AndEscaped) {
  EXPECT_TRUE(xml_.UpdateChildContent("t", "Müller & Söhne <GmbH>"));
  EXPECT_EQ(xml_.GetChildContent("t"), "Müller & Söhne <GmbH>");
  const std::string file = xml_.GetXml();
  EXPECT_NE(file.find("M\xC3\xBCller &amp; S\xC3\xB6hne &lt;GmbH&gt;"), std::string::npos);
}

TEST_F(ZfXmlTest, ControlCharactersAreLeftOutAndTheirPathsKept) {
  EXPECT_TRUE(xml_.UpdateChildContent("a|t", "Zeile\x01" "eins\tund\r\nzwei\x1F"));
  EXPECT_TRUE(xml_.UpdateChildContent("a|u", "sauber"));
  EXPECT_TRUE(xml_.UpdateAttrAt("a|u", true, "k", std::string("x\0y", 3)));
  const std::string file = xml_.GetXml();
  EXPECT_EQ(file.find("&#"), std::string::npos) << file;
  EXPECT_EQ(xml_.GetChildContent("a|t"), "Zeileeins\tund\r\nzwei");
  // The file must be well-formed XML 1.0 for a strict reader.
  pugi::xml_document back;
  EXPECT_TRUE(back.load_string(file.c_str()));
  EXPECT_EQ(xml_.TakeCleanedPaths(), (std::vector<std::string>{"a|t", "a|u@k"}));
  EXPECT_TRUE(xml_.TakeCleanedPaths().empty());
}

TEST_F(ZfXmlTest, SavesUtf8WithDeclarationAndWithoutBom) {
  const auto dir = std::filesystem::temp_directory_path() / ("zfxml_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = plat::os::SystemPath(dir / "factur-x.xml");
  EXPECT_TRUE(xml_.UpdateChildContent("a", "x"));
  ASSERT_TRUE(xml_.SaveXml(path));
  std::ifstream in(dir / "factur-x.xml", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);

  xml_.EmitBom(true);
  ASSERT_TRUE(xml_.SaveXml(path));
  std::ifstream again(dir / "factur-x.xml", std::ios::binary);
  const std::string with_bom((std::istreambuf_iterator<char>(again)), {});
  EXPECT_EQ(with_bom.rfind("\xEF\xBB\xBF<?xml", 0), 0u);
  std::filesystem::remove_all(dir);
}

TEST_F(ZfXmlTest, ClearEmptiesTheDocument) {
  EXPECT_TRUE(xml_.UpdateChildContent("a", "x"));
  xml_.Clear();
  EXPECT_FALSE(xml_.UpdateChildContent("a", "x"));  // no root any more
  EXPECT_FALSE(xml_.SaveXml("C:\\TEMP\\never.xml"));
  xml_.Tag("neu");
  EXPECT_TRUE(xml_.UpdateChildContent("a", "y"));
  EXPECT_EQ(Body(), "<neu><a>y</a></neu>");
}

}  // namespace
}  // namespace juv
