#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <functional>
#include <optional>

namespace vistrama {

// Turns the data URL of an image element into the data URL drawn in its place: empty for
// none.
using InlinePictureRule = std::function<QByteArray(QByteArrayView dataUrl)>;

// How many image elements of tame markup hold their picture in a data URL.
int InlinePictureCount(QByteArrayView markup);

// Tame markup as Qt SVG is to read it, naming nothing outside the drawing: every
// processing instruction but the XML declaration is left out (Qt reads the style sheet
// that an xml-stylesheet instruction names), a link of any element other than an image
// stays only where it points into the drawing ("#id"), and an image element keeps only
// what `inlinePicture` makes of its data URL: a path or a URL of any other scheme is
// never read. None for a tag that the XML reader would refuse.
std::optional<QByteArray> SelfContainedMarkup(QByteArrayView markup,
                                              const InlinePictureRule& inlinePicture);

}  // namespace vistrama
