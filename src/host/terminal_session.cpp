#include "host/terminal_session.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>

// Last: the curses header defines macros with ordinary names (erase, clear, refresh, OK).
#include <ncursesw/curses.h>
#include <ncursesw/term.h>

#include "host/palette_replies.h"
#include "host/terminal_restore.h"
#include "host/wake_pipe.h"

namespace host {

namespace {

constexpr const char* kTerminalDevice = "/dev/tty";
constexpr const char* kUtf8Codeset = "UTF-8";
constexpr int kDirectColours = 1 << 24;
// How long the terminal is given to answer the questions about its palette. A terminal answers
// at once; the wait only ends early for one that ignores the device attributes request.
constexpr std::chrono::milliseconds kPaletteReplyWait{150};
constexpr size_t kReadChunk = 1024;
// DECSCUSR, the cursor styles of xterm and its kin: blinking block and blinking underline, the
// PC's own cursors; 0 gives the user's configured style back.
constexpr int kBlinkingBlock = 1;
constexpr int kBlinkingUnderline = 3;
constexpr int kUsersStyle = 0;
constexpr std::string_view kCursorStyleForm = " q";
// Colour levels of init_color run from 0 to this.
constexpr int kCursesColourScale = 1000;
constexpr int kByteScale = 255;

volatile sig_atomic_t resizeSignalled = 0;
struct sigaction previousResizeAction {};

void OnResize(int) {
  resizeSignalled = 1;
  wake_pipe::Wake();
}

// Output follows the locale: Unicode as UTF-8 where its character set is UTF-8, ASCII stand-ins
// for everything else otherwise.
Charset LocaleCharset() {
  std::setlocale(LC_CTYPE, "");
  return std::strcmp(nl_langinfo(CODESET), kUtf8Codeset) == 0 ? Charset::Unicode : Charset::Ascii;
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(size_t(written));
  }
}

std::string Capability(const char* name) {
  const char* value = tigetstr(name);
  // NOLINTNEXTLINE(performance-no-int-to-ptr): terminfo marks a capability that is no string so
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return {};
  return value;
}

// Terminal descriptions may ask for delays ("$<5>") that only the library's output routine
// understands; written as they stand they would show on the screen.
std::string WithoutPadding(const std::string& sequence) {
  std::string out;
  for (size_t i = 0; i < sequence.size(); ++i) {
    if (sequence[i] == '$' && i + 1 < sequence.size() && sequence[i + 1] == '<') {
      const size_t close = sequence.find('>', i);
      if (close != std::string::npos) {
        i = close;
        continue;
      }
    }
    out += sequence[i];
  }
  return out;
}

// A colour level of 0-255 on the curses scale, rounded up so that the terminal's conversion
// back (which truncates) gives the same level.
short CursesLevel(uint32_t byte) {
  return short((byte * kCursesColourScale + kByteScale - 1) / kByteScale);
}

}  // namespace

std::unique_ptr<TerminalSession> TerminalSession::Open(std::string& failure) {
  const int fd = open(kTerminalDevice, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    failure = std::string("no terminal to draw on (") + kTerminalDevice + ": " +
              std::strerror(errno) + "); --headless runs on the key script alone";
    return nullptr;
  }
  std::unique_ptr<TerminalSession> session(new TerminalSession(fd));
  if (!session->Start(failure)) return nullptr;
  return session;
}

TerminalSession::TerminalSession(int fd) : fd_(fd) {}

bool TerminalSession::Start(std::string& failure) {
  termios shellModes{};
  if (tcgetattr(fd_, &shellModes) != 0) {
    failure = std::string(kTerminalDevice) + " is no terminal: " + std::strerror(errno);
    return false;
  }
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') {
    failure = "TERM is not set, so the terminal's type is unknown";
    return false;
  }
  // The terminal's description is checked before the screen is touched (a failed start of the
  // curses library would also leave memory behind).
  int setupError = 0;
  if (setupterm(type, fd_, &setupError) != OK) {
    failure = std::string("the terminal type TERM=") + type + " is unknown";
    return false;
  }
  const bool placesCursor = !Capability("cup").empty();
  const std::string style = Capability("Ss");
  // Only the DECSCUSR form is known to take the styles numbered as above.
  if (style.find(kCursorStyleForm) != std::string::npos) {
    cursorStyle_ = style;
    cursorStyleReset_ = tiparm(style.c_str(), kUsersStyle);
  }
  del_curterm(cur_term);
  if (!placesCursor) {
    failure = std::string("this terminal (TERM=") + type + ") cannot place the cursor";
    return false;
  }
  charset_ = LocaleCharset();

  // Our handlers come first: the curses library then leaves these signals alone.
  struct sigaction resize {};
  resize.sa_handler = OnResize;
  resize.sa_flags = SA_RESTART;
  sigemptyset(&resize.sa_mask);
  resizeTaken_ = sigaction(SIGWINCH, &resize, &previousResizeAction) == 0;
  terminal_restore::Install(fd_, shellModes);

  input_ = fdopen(dup(fd_), "r");
  output_ = fdopen(dup(fd_), "w");
  if (input_ == nullptr || output_ == nullptr) {
    failure = std::string("cannot use ") + kTerminalDevice + ": " + std::strerror(errno);
    return false;
  }
  screen_ = newterm(nullptr, output_, input_);
  if (screen_ == nullptr) {
    failure = std::string("cannot drive this terminal (TERM=") + type + ")";
    return false;
  }
  set_term(screen_);
  fullScreen_ = true;
  // The library resets the whole palette on leaving (and on starting), the user's own colours
  // too; the entries the host changes are given back one by one instead (GiveBackSequence). The
  // description's string is emptied where the library reads it.
  paletteReset_ = WithoutPadding(Capability("oc"));
  // NOLINTNEXTLINE(performance-no-int-to-ptr): terminfo marks a capability that is no string so
  if (char* reset = tigetstr("oc"); reset != nullptr && reset != reinterpret_cast<char*>(-1))
    *reset = '\0';

  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  // Input is read and decoded by the host; the library must not stop drawing when keys wait.
  typeahead(-1);
  // Raw mode, but Ctrl-C and its kin still end the run as they end any terminal program.
  termios modes{};
  if (tcgetattr(fd_, &modes) == 0) {
    modes.c_lflag |= ISIG;
    tcsetattr(fd_, TCSANOW, &modes);
    def_prog_mode();
  }
  SetUpColours();
  terminal_restore::SetLeaveSequence(LeaveSequence());
  terminal_restore::SetFullScreen(true);
  return true;
}

TerminalSession::~TerminalSession() {
  if (screen_ != nullptr) {
    Leave();
    terminal_restore::SetFullScreen(false);
    delscreen(screen_);
  }
  terminal_restore::Uninstall();
  if (resizeTaken_) sigaction(SIGWINCH, &previousResizeAction, nullptr);
  if (input_ != nullptr) std::fclose(input_);
  if (output_ != nullptr) std::fclose(output_);
  close(fd_);
}

void TerminalSession::SetUpColours() {
  if (!has_colors() || start_color() != OK) return;
  // Pair 0, the monochrome adapter's look, is the terminal's own foreground and background.
  use_default_colors();
  const bool direct = tigetflag("RGB") > 0 && COLORS >= kDirectColours;
  depth_ = ColourDepthFor(COLORS, direct);
  if (depth_ != ColourDepth::Palette256 || !can_change_color()) return;
  // The PC colours are drawn with the palette entries nearest to them, so a terminal that takes
  // no palette changes still shows them closely.
  const std::vector<int> entries(kPalette256Nearest.begin(), kPalette256Nearest.end());
  SavePalette(entries);
  changedEntries_ = entries;
  ApplyPalette();
}

void TerminalSession::ApplyPalette() {
  for (int pc = 0; pc < int(changedEntries_.size()); ++pc) {
    const uint32_t rgb = kPcPalette[size_t(pc)];
    init_color(short(changedEntries_[size_t(pc)]), CursesLevel(rgb >> 16 & 0xFF),
               CursesLevel(rgb >> 8 & 0xFF), CursesLevel(rgb & 0xFF));
  }
}

void TerminalSession::SavePalette(const std::vector<int>& entries) {
  // Only a terminal that takes xterm's palette changes is asked in xterm's words.
  if (!Capability("initc").starts_with("\x1B]4;")) return;
  WriteAll(fd_, PaletteQuery(entries));
  const auto deadline = std::chrono::steady_clock::now() + kPaletteReplyWait;
  std::string bytes;
  for (;;) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || ReadPaletteReplies(bytes, false).complete) break;
    pollfd terminal{fd_, POLLIN, 0};
    if (poll(&terminal, 1, int(left.count())) <= 0) continue;
    char chunk[kReadChunk];
    const ssize_t got = read(fd_, chunk, sizeof chunk);
    if (got <= 0) break;
    bytes.append(chunk, size_t(got));
  }
  PaletteReplies replies = ReadPaletteReplies(bytes, true);
  savedColours_ = std::move(replies.colours);
  earlyInput_ = std::move(replies.other);
}

std::string TerminalSession::LeaveSequence() const {
  std::string sequence;
  const std::string move = Capability("cup");
  if (!move.empty() && LINES > 0) sequence += tiparm(move.c_str(), LINES - 1, 0);
  sequence += Capability("sgr0") + Capability("op") + Capability("cnorm");
  return WithoutPadding(sequence) + GiveBackSequence() + WithoutPadding(Capability("rmcup"));
}

std::string TerminalSession::GiveBackSequence() const {
  std::string sequence = PaletteRestore(changedEntries_, savedColours_, paletteReset_);
  if (cursorStyled_) sequence += cursorStyleReset_;
  return sequence;
}

void TerminalSession::SetCursorShape(CursorShape shape) {
  if (cursorStyle_.empty()) return;
  const int style = shape == CursorShape::Block ? kBlinkingBlock : kBlinkingUnderline;
  WriteAll(fd_, tiparm(cursorStyle_.c_str(), style));
  if (cursorStyled_) return;
  cursorStyled_ = true;
  terminal_restore::SetLeaveSequence(LeaveSequence());
}

void TerminalSession::Bell() {
  beep();
}

std::string TerminalSession::TakeEarlyInput() {
  return std::exchange(earlyInput_, std::string());
}

bool TerminalSession::IsThisTerminal(int fd) const {
  // /dev/tty is a device of its own that stands for the controlling terminal, so the devices
  // cannot be compared; a descriptor of the controlling terminal names its session, any other
  // gives none.
  if (!isatty(fd)) return false;
  const pid_t session = tcgetsid(fd);
  return session != -1 && session == tcgetsid(fd_);
}

void TerminalSession::Leave() {
  if (!fullScreen_) return;
  endwin();
  WriteAll(fd_, GiveBackSequence());
  fullScreen_ = false;
  terminal_restore::SetFullScreen(false);
}

void TerminalSession::Show() {
  if (fullScreen_) wrefresh(stdscr);
}

bool TerminalSession::Resume() {
  if (fullScreen_) return false;
  // The next update takes the terminal back; it must draw everything, as the screen was left.
  fullScreen_ = true;
  terminal_restore::SetFullScreen(true);
  clearok(curscr, TRUE);
  // Leaving gave the user's colours back.
  ApplyPalette();
  return true;
}

bool TerminalSession::TakeResize() {
  if (!resizeSignalled) return false;
  resizeSignalled = 0;
  winsize size{};
  if (ioctl(fd_, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return false;
  resize_term(size.ws_row, size.ws_col);
  clearok(curscr, TRUE);
  terminal_restore::SetLeaveSequence(LeaveSequence());
  return true;
}

int TerminalSession::height() const {
  return LINES;
}

int TerminalSession::width() const {
  return COLS;
}

int TerminalSession::Pair(int foreground, int background) {
  for (size_t i = 0; i < pairs_.size(); ++i)
    if (pairs_[i].foreground == foreground && pairs_[i].background == background) return int(i) + 1;
  const int next = int(pairs_.size()) + 1;
  if (next < COLOR_PAIRS && init_extended_pair(next, foreground, background) == OK) {
    pairs_.push_back(PairEntry{foreground, background});
    return next;
  }
  for (size_t i = 0; i < pairs_.size(); ++i)
    if (pairs_[i].background == background) return int(i) + 1;
  return 0;
}

}  // namespace host
