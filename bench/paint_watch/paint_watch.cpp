// paint_watch: starts a viewer on a picture set of bench/make_sets.sh and reads the
// screen every few milliseconds to see which picture is painted, and when; it drives the
// viewer with XTest key presses.
//
//   paint_watch -m MANIFEST [options] -- COMMAND [ARGUMENTS...]
//     -m FILE  the set's manifest.tsv (number, width, height, file), in showing order
//     -n N     expect only the first N pictures of the manifest
//     -k KEY   step mode: press KEY (an X keysym name) as soon as a picture is seen
//     -w MS    step mode: wait MS after a picture is seen before pressing KEY
//     -K KEY   press KEY once after the first picture (starts a viewer's own slide show)
//     -q KEY   press KEY once the last picture has been seen for the hold time
//     -H MS    hold time before quitting (300)
//     -T S     time limit of the run (180); then the viewer's process group is ended
//     -i MS    poll interval (3)
//     -f FIT   how the viewer fits a picture: shrink (default), fill or orientation
//     -o FILE  the event log (default: standard error)
//
// A picture counts as painted once its mark is read on two polls in a row. The result is
// one line on standard output, times in seconds from the launch:
//   RESULT mode= seen=N/M inorder=yes|no first= last= steady=(last-first)/(M-1)
//          perpic=last/M medgap= mingap= maxgap= maxrss_kb= user_s= sys_s= exit= killed=
//          retries=
// where the gaps run from one picture to the next (slide show) or from the key press to
// the picture (step mode), memory and CPU are the viewer's from wait4, and retries counts
// step keys pressed again after ten seconds without a new picture. Exit status 0
// when every expected picture was painted in order, 1 when not, 2 on a usage error.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <getopt.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "mark.h"

namespace {

constexpr double kFocusWaitS = 5;
constexpr double kRepressS = 10;

using vistrama::bench::Fit;
using vistrama::bench::MarkStrip;

struct Picture {
  int number = 0;
  int width = 0;
  int height = 0;
};

struct Options {
  const char* manifest = nullptr;
  const char* stepKey = nullptr;
  const char* startKey = nullptr;
  const char* quitKey = nullptr;
  const char* log = nullptr;
  int expect = -1;
  double dwellMs = 0;
  double holdMs = 300;
  double limitS = 180;
  double pollMs = 3;
  Fit fit = Fit::kShrink;
};

[[noreturn]] void Usage(const char* why) {
  std::fprintf(stderr, "paint_watch: %s (see the head of bench/paint_watch/paint_watch.cpp)\n",
               why);
  std::exit(2);
}

double Number(const char* text) {
  char* end = nullptr;
  const double value = std::strtod(text, &end);
  // A count or a time above 10^8 is a typing error, not a setting.
  if (end == text || *end != '\0' || !(value >= 0 && value <= 1e8)) Usage("not a number");
  return value;
}

Options Parse(int argc, char** argv) {
  Options options;
  int option;
  while ((option = getopt(argc, argv, "+m:n:k:w:K:q:H:T:i:f:o:")) != -1) {
    switch (option) {
      case 'm':
        options.manifest = optarg;
        break;
      case 'n':
        options.expect = static_cast<int>(Number(optarg));
        break;
      case 'k':
        options.stepKey = optarg;
        break;
      case 'w':
        options.dwellMs = Number(optarg);
        break;
      case 'K':
        options.startKey = optarg;
        break;
      case 'q':
        options.quitKey = optarg;
        break;
      case 'H':
        options.holdMs = Number(optarg);
        break;
      case 'T':
        options.limitS = Number(optarg);
        break;
      case 'i':
        options.pollMs = std::max(0.5, Number(optarg));
        break;
      case 'o':
        options.log = optarg;
        break;
      case 'f':
        if (std::strcmp(optarg, "shrink") == 0)
          options.fit = Fit::kShrink;
        else if (std::strcmp(optarg, "fill") == 0)
          options.fit = Fit::kFill;
        else if (std::strcmp(optarg, "orientation") == 0)
          options.fit = Fit::kOrientation;
        else
          Usage("-f takes shrink, fill or orientation");
        break;
      default:
        Usage("unknown option");
    }
  }
  if (options.manifest == nullptr || optind >= argc) Usage("needs -m MANIFEST -- COMMAND");
  return options;
}

std::vector<Picture> ReadManifest(const char* path) {
  std::ifstream in(path);
  if (!in) Usage("cannot read the manifest");
  std::vector<Picture> pictures;
  Picture picture;
  std::string file;
  while (in >> picture.number >> picture.width >> picture.height >> file) {
    if (picture.number < 1 || picture.number > 31 || picture.width < 8 || picture.height < 8) {
      Usage("a manifest row is out of range (numbers 1 to 31, sides of 8 or more)");
    }
    pictures.push_back(picture);
  }
  if (pictures.empty()) Usage("the manifest lists no picture");
  return pictures;
}

// One strip a picture size; a picture is on screen when the strip of its size reads its
// number.
class MarkedScreen {
 public:
  MarkedScreen(Display* display, const std::vector<Picture>& pictures, Fit fit)
      : display_(display), root_(DefaultRootWindow(display)) {
    width_ = DisplayWidth(display, DefaultScreen(display));
    height_ = DisplayHeight(display, DefaultScreen(display));
    for (const Picture& picture : pictures) {
      const bool known = std::any_of(sizes_.begin(), sizes_.end(), [&](const Size& size) {
        return size.width == picture.width && size.height == picture.height;
      });
      if (!known) {
        sizes_.push_back({picture.width, picture.height,
                          StripFor(width_, height_, picture.width, picture.height, fit)});
      }
    }
    pictures_ = pictures;
  }

  int Shown() const {
    for (const Size& size : sizes_) {
      const int number = Read(size.strip);
      if (number == 0) continue;
      for (const Picture& picture : pictures_) {
        if (picture.number == number && picture.width == size.width &&
            picture.height == size.height) {
          return number;
        }
      }
    }
    return 0;
  }

  int width() const { return width_; }
  int height() const { return height_; }

 private:
  struct Size {
    int width;
    int height;
    MarkStrip strip;
  };

  int Read(const MarkStrip& strip) const {
    XImage* image = XGetImage(display_, root_, strip.left, strip.top, strip.width, strip.height,
                              AllPlanes, ZPixmap);
    if (image == nullptr) return 0;
    const int redShift = __builtin_ctzl(image->red_mask);
    const int greenShift = __builtin_ctzl(image->green_mask);
    const int blueShift = __builtin_ctzl(image->blue_mask);
    const int number = ReadMark(strip, [&](int x, int y) {
      const unsigned long pixel = XGetPixel(image, x, y);
      return 0.299 * ((pixel & image->red_mask) >> redShift) +
             0.587 * ((pixel & image->green_mask) >> greenShift) +
             0.114 * ((pixel & image->blue_mask) >> blueShift);
    });
    XDestroyImage(image);
    return number;
  }

  Display* display_;
  Window root_;
  int width_ = 0;
  int height_ = 0;
  std::vector<Size> sizes_;
  std::vector<Picture> pictures_;
};

void Press(Display* display, const char* name, FILE* log) {
  const KeySym symbol = XStringToKeysym(name);
  const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
  if (code == 0) {
    std::fprintf(log, "# no key code for %s\n", name);
    return;
  }
  XTestFakeKeyEvent(display, code, True, 0);
  XTestFakeKeyEvent(display, code, False, 0);
  XFlush(display);
}

int IgnoreXErrors(Display*, XErrorEvent*) {
  return 0;
}

Window Focus(Display* display) {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  return focus;
}

double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double Seconds(const timeval& time) {
  return time.tv_sec + time.tv_usec / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  const Options options = Parse(argc, argv);
  std::vector<Picture> pictures = ReadManifest(options.manifest);
  if (options.expect > 0 && options.expect < static_cast<int>(pictures.size())) {
    pictures.resize(options.expect);
  }
  const int expect = static_cast<int>(pictures.size());
  FILE* log = options.log ? std::fopen(options.log, "we") : stderr;
  if (log == nullptr) Usage("cannot write the event log");
  setvbuf(log, nullptr, _IOLBF, 0);

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) Usage("cannot open the display");
  XSetErrorHandler(IgnoreXErrors);
  int event, error, major, minor;
  if (!XTestQueryExtension(display, &event, &error, &major, &minor)) Usage("no XTest");
  const MarkedScreen screen(display, pictures, options.fit);
  // The pointer stays off the mark's row, where a cursor would hide a square.
  XTestFakeMotionEvent(display, DefaultScreen(display), screen.width() / 2, screen.height() * 3 / 4,
                       0);
  XSync(display, False);
  if (screen.Shown() != 0) std::fprintf(log, "# a mark is on screen before the launch\n");

  // A key pressed before the window manager hands the viewer the focus goes nowhere:
  // the first key waits, up to a limit, until the focus has moved.
  const Window focusBefore = Focus(display);
  bool focusMoved = false;
  const auto start = std::chrono::steady_clock::now();
  const auto now = [&] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  };
  const pid_t child = fork();
  if (child < 0) Usage("cannot fork");
  if (child == 0) {
    setpgid(0, 0);
    close(ConnectionNumber(display));
    execvp(argv[optind], argv + optind);
    std::perror(argv[optind]);
    _exit(127);
  }
  setpgid(child, child);
  std::fprintf(log, "# screen %dx%d, %d pictures, launched %d: %s\n", screen.width(),
               screen.height(), expect, static_cast<int>(child), argv[optind]);

  std::vector<double> seenAt(expect, -1), keyAt(expect, -1);
  int next = 0, shown = 0, candidate = -1, status = 0, retries = 0;
  bool inOrder = true;
  double candidateAt = 0, lastSeenAt = -1, keyDue = -1, quitAt = -1, termAt = -1, killAt = -1;
  rusage usage{};
  for (;;) {
    const double t = now();
    if (wait4(child, &status, WNOHANG, &usage) == child) {
      std::fprintf(log, "%.4f exit %s %d\n", t, WIFEXITED(status) ? "status" : "signal",
                   WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
      break;
    }
    const int number = screen.Shown();
    if (number == shown) {
      candidate = -1;
    } else if (number != candidate) {
      candidate = number;
      candidateAt = t;
    } else {
      shown = number;
      std::fprintf(log, "%.4f show %d\n", candidateAt, number);
      int j = next;
      while (j < expect && pictures[j].number != number) ++j;
      if (number != 0 && j < expect) {
        if (j != next) {
          inOrder = false;
          std::fprintf(log, "# skipped to %d\n", number);
        }
        seenAt[j] = candidateAt;
        next = j + 1;
        lastSeenAt = t;
        if (options.startKey && j == 0) {
          while (!focusMoved && now() <= kFocusWaitS) {
            focusMoved = Focus(display) != focusBefore;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
          }
          Press(display, options.startKey, log);
        }
        if (options.stepKey && next < expect) keyDue = t + options.dwellMs / 1000;
      }
    }
    if (!focusMoved) focusMoved = Focus(display) != focusBefore || t > kFocusWaitS;
    if (keyDue >= 0 && t >= keyDue && focusMoved) {
      Press(display, options.stepKey, log);
      keyAt[next] = now();
      keyDue = -1;
      std::fprintf(log, "%.4f key %s\n", keyAt[next], options.stepKey);
    }
    // A key the viewer lost is pressed again; the run then counts as not measured.
    if (options.stepKey && next < expect && keyAt[next] >= 0 && seenAt[next] < 0 &&
        t - keyAt[next] > kRepressS) {
      Press(display, options.stepKey, log);
      keyAt[next] = now();
      ++retries;
      std::fprintf(log, "%.4f key %s again\n", keyAt[next], options.stepKey);
    }
    if (next >= expect && quitAt < 0 && focusMoved && t - lastSeenAt >= options.holdMs / 1000) {
      if (options.quitKey) Press(display, options.quitKey, log);
      quitAt = t;
    }
    const bool overdue =
        t > options.limitS || (quitAt >= 0 && t - quitAt > (options.quitKey ? 5.0 : 10.0));
    if (overdue && termAt < 0) {
      std::fprintf(log, "%.4f SIGTERM to group %d\n", t, static_cast<int>(child));
      kill(-child, SIGTERM);
      termAt = t;
    }
    if (termAt >= 0 && killAt < 0 && t - termAt > 3.0) {
      kill(-child, SIGKILL);
      killAt = t;
    }
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(options.pollMs));
  }
  // Whatever the viewer left of its group goes with it.
  kill(-child, SIGKILL);

  const int seen = static_cast<int>(
      std::count_if(seenAt.begin(), seenAt.end(), [](double at) { return at >= 0; }));
  std::vector<double> gaps;
  for (int i = 1; i < expect; ++i) {
    const double from = options.stepKey ? keyAt[i] : seenAt[i - 1];
    if (seenAt[i] >= 0 && from >= 0) gaps.push_back(seenAt[i] - from);
  }
  const double first = seenAt.front(), last = seenAt.back();
  const bool everyOne = inOrder && seen == expect;
  std::printf(
      "RESULT mode=%s seen=%d/%d inorder=%s first=%.3f last=%.3f steady=%.3f perpic=%.3f "
      "medgap=%.3f mingap=%.3f maxgap=%.3f maxrss_kb=%ld user_s=%.2f sys_s=%.2f exit=%d "
      "killed=%s retries=%d\n",
      options.stepKey ? "step" : "slideshow", seen, expect, everyOne ? "yes" : "no", first, last,
      expect > 1 && first >= 0 && last >= 0 ? (last - first) / (expect - 1) : -1,
      last >= 0 ? last / expect : -1, Median(gaps),
      gaps.empty() ? -1 : *std::min_element(gaps.begin(), gaps.end()),
      gaps.empty() ? -1 : *std::max_element(gaps.begin(), gaps.end()), usage.ru_maxrss,
      Seconds(usage.ru_utime), Seconds(usage.ru_stime),
      WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), termAt >= 0 ? "yes" : "no",
      retries);
  XCloseDisplay(display);
  return everyOne ? 0 : 1;
}
