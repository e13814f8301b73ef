#pragma once

#include "platform/pictures/heif/heif_picture_plan.h"
#include "platform/pictures/picture_decoder.h"

namespace vistrama {

// Decodes a planned HEIF or AVIF picture with the show's own HEVC or AV1 decoder and
// converts it a row at a time (ycbcr_rows.h) into the picture at its drawn size, so that
// no whole-picture RGB ever exists: a picture coded whole from its codec's frame, a grid
// a row of tiles at a time, the tiles of a row shared by two threads when the request
// allows them, the next row decoded while the last is converted. The stored size is the
// kept rectangle; the orientation that puts it upright goes back to the loader. Raises
// Invalid picture for a stream that is damaged or delivers a frame other than its item
// declares.
DecodedPicture DecodeHeifRows(const HeifPicturePlan& plan, const DecodeRequest& request);

}  // namespace vistrama
