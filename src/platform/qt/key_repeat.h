#pragma once

namespace vistrama {

// Makes a key that is held down give one release, when it is let go. An X server that
// repeats a held key sends a release before every repeated press, with the same time
// stamp, and Qt does not always tell those apart from real releases; the server can be
// asked to leave them out. Other window systems send no such releases.
void SuppressRepeatedReleases();

}  // namespace vistrama
