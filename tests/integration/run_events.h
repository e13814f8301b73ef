#pragma once

#include <QApplication>
#include <QElapsedTimer>

namespace vistrama::testing {

// Runs the event loop until `done` holds or a generous deadline has passed.
template <typename Done>
void RunEventsUntil(Done done, int deadlineMs = 5000) {
  QElapsedTimer elapsed;
  elapsed.start();
  while (!done() && elapsed.elapsed() < deadlineMs) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

inline void RunEventsFor(int milliseconds) {
  RunEventsUntil([] { return false; }, milliseconds);
}

}  // namespace vistrama::testing
