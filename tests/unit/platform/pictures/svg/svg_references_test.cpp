#include "platform/pictures/svg/svg_references.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <optional>
#include <string>
#include <vector>

#include "platform/pictures/svg/svg_text.h"

namespace vistrama {
namespace {

// The rule that the tests give: each data URL becomes "drawn:" and the URL, but one
// without data is left out; each it is asked for is noted.
struct NotingRule {
  std::vector<QByteArray> asked;
  QByteArray operator()(QByteArrayView url) {
    asked.push_back(url.toByteArray());
    return url.endsWith(",") ? QByteArray() : "drawn:" + url.toByteArray();
  }
};

std::optional<std::string> Rewritten(const QByteArray& markup, NotingRule& rule) {
  const std::optional<QByteArray> rewritten =
      SelfContainedMarkup(markup, [&rule](QByteArrayView url) { return rule(url); });
  if (!rewritten) return std::nullopt;
  return rewritten->toStdString();
}

TEST(SelfContainedMarkup, KeepsOnlyLinksIntoTheDrawingAndInlinePictures) {
  const struct {
    const char* what;
    QByteArray markup;
    QByteArray expected;
    std::vector<QByteArray> asked;
  } cases[] = {
      {"an image by path loses its link",
       "<svg><image xlink:href=\"/home/me/secret.png\"/></svg>",
       "<svg><image/></svg>",
       {}},
      {"an image by URL of any scheme loses its link",
       "<svg><image href='file:///a.png' x=\"1\"/><svg:image y:href=\"http://h/a.png\">"
       "</svg:image></svg>",
       "<svg><image x=\"1\"/><svg:image></svg:image></svg>",
       {}},
      {"a path written in character references is found",
       "<image xlink:href=\"&#47;etc&#x2F;a.png\"/>",
       "<image/>",
       {}},
      {"an inline picture is drawn as the rule says, href before xlink:href",
       "<image xlink:href=\"data:image/png;base64,BB\" href=\" data:image/png;base64,AA \"/>",
       "<image xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
       "xlink:href=\"drawn:data:image/png;base64,AA\"/>",
       {"data:image/png;base64,AA"}},
      {"the image's own xlink declaration is kept, not repeated",
       "<image xmlns:xlink=\"http://www.w3.org/1999/xlink\" xlink:href=\"DATA:,x\"/>",
       "<image xmlns:xlink=\"http://www.w3.org/1999/xlink\" xlink:href=\"drawn:DATA:,x\"/>",
       {"DATA:,x"}},
      {"an inline picture that the rule leaves out leaves no link",
       "<image xlink:href=\"data:,\"/>",
       "<image/>",
       {"data:,"}},
      {"a use of another file loses its link; one into the drawing keeps it",
       "<use xlink:href=\"other.svg#r\"/><use xlink:href=\" #r\"/><a href=\"http://h/\"></a>",
       "<use/><use xlink:href=\" #r\"/><a></a>",
       {}},
      {"a style sheet instruction is left out, the XML declaration kept",
       "<?xml version=\"1.0\"?><?xml-stylesheet type=\"text/css\" href=\"a.css\"?><svg/>",
       "<?xml version=\"1.0\"?><svg/>",
       {}},
      {"what only looks like an image is left as it is",
       "<svg><!-- <image xlink:href=\"/a.png\"/> --><![CDATA[<image xlink:href=\"/a.png\"/>]]>"
       "<text>image href=/a.png</text></svg>",
       "<svg><!-- <image xlink:href=\"/a.png\"/> --><![CDATA[<image xlink:href=\"/a.png\"/>]]>"
       "<text>image href=/a.png</text></svg>",
       {}},
  };
  for (const auto& c : cases) {
    NotingRule rule;
    EXPECT_EQ(Rewritten(c.markup, rule), c.expected.toStdString()) << c.what;
    EXPECT_EQ(rule.asked, c.asked) << c.what;
  }
}

TEST(SelfContainedMarkup, RefusesTagsTheXmlReaderWouldRefuse) {
  for (const QByteArray& markup :
       {QByteArray("<image xlink:href=/a.png/>"), QByteArray("<image xlink:href/>"),
        QByteArray("<svg><image xlink:href=\"/a.png\""), QByteArray("<svg><!-- open")}) {
    NotingRule rule;
    EXPECT_EQ(Rewritten(markup, rule), std::nullopt) << markup.toStdString();
  }
}

TEST(InlinePictureCount, CountsImagesWithDataUrlsOnly) {
  EXPECT_EQ(InlinePictureCount("<svg><image href=\"data:,a\"/><image xlink:href=\"a.png\"/>"
                               "<svg:image xlink:href=' data:,b'/><use href=\"data:,c\"/></svg>"),
            2);
}

TEST(LaidOutTextBytes, CountsTextInsideTextElementsOnly) {
  EXPECT_EQ(LaidOutTextBytes("<svg><title>not laid out</title><text>ab <tspan>c d</tspan>"
                             "</text><text/><svg:text>e</svg:text>f</svg>"),
            5);
}

}  // namespace
}  // namespace vistrama
