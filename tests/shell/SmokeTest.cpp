// The real program on a virtual display: it starts on the sample campaign, its window comes
// up and shows the map, and File > Exit ends it normally.
#include <QCoreApplication>
#include <QImage>
#include <QSet>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <string>

#include "player/PlayerFile.h"
#include "support/TempDir.h"

namespace tsy::test {
namespace {

namespace fs = std::filesystem;

bool OnPath(const std::string& program) {
    const std::string cmd = "command -v " + program + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Both sessions end the same way: the program is left through File > Exit, $main being the main
// window, and how it ended goes into the result.
constexpr const char* LeaveByFileExit = R"sh(# File > Exit from the keyboard, as a user leaves: the letter goes once the menu is up.
shown() { xdotool search --onlyvisible --class tessany 2>/dev/null | wc -l; }
if [ -n "$main" ]; then
  for try in 1 2 3; do
    xdotool windowfocus --sync "$main" 2>/dev/null
    windows=$(shown)
    xdotool key --clearmodifiers alt+f 2>/dev/null
    i=0
    while [ "$(shown)" -le "$windows" ] && [ $i -lt 20 ]; do i=$((i + 1)); sleep 0.1; done
    xdotool key x 2>/dev/null
    i=0
    while kill -0 $pid 2>/dev/null && [ $i -lt 20 ]; do i=$((i + 1)); sleep 0.25; done
    kill -0 $pid 2>/dev/null || break
  done
fi
if kill -0 $pid 2>/dev/null; then
  echo "exit=killed" >>"$dir/result"
  kill -KILL $pid 2>/dev/null
  wait $pid 2>/dev/null
else
  wait $pid
  echo "exit=$?" >>"$dir/result"
fi
)sh";

// Runs on the virtual display. Every wait is a bounded number of short polls, and the
// program is killed whatever happened, so nothing outlives the script.
const std::string Session = R"sh(#!/bin/sh
dir=$(dirname "$0")
"$1" "$dir/saltmarch.wld" >"$dir/program.log" 2>&1 &
pid=$!
id=
i=0
while [ $i -lt 80 ] && kill -0 $pid 2>/dev/null; do
  id=$(xdotool search --onlyvisible --name '^Tessany$' 2>/dev/null | head -n 1)
  [ -n "$id" ] && break
  i=$((i + 1)); sleep 0.25
done
[ -n "$id" ] && echo "window=yes" >"$dir/result" || echo "window=no" >"$dir/result"
# The window may stand before the map is painted: take shots until one shows more than a
# few colours.
i=0
while [ -n "$id" ] && [ $i -lt 40 ]; do
  import -window root "$dir/shot.png" 2>/dev/null
  colours=$(identify -format '%k' "$dir/shot.png" 2>/dev/null || echo 0)
  [ "${colours:-0}" -gt 200 ] && break
  i=$((i + 1)); sleep 0.25
done
kill -0 $pid 2>/dev/null && echo "alive=yes" >>"$dir/result" || echo "alive=no" >>"$dir/result"
main=$id
)sh" + std::string(LeaveByFileExit);

// Copies the sample campaign into dir, lets prepare add to it, runs session on a virtual
// display with the program's settings in dir, and gives what the session wrote to its result.
std::string RunSession(TempDir& dir, const std::string& session, const std::function<void()>& prepare = {}) {
    const std::string program = QCoreApplication::applicationDirPath().toStdString() + "/tessany";
    EXPECT_TRUE(fs::exists(program)) << program;
    for (const auto& e : fs::directory_iterator(fs::path(SourceDir()) / "examples"))
        fs::copy_file(e.path(), dir.File(e.path().filename().string()));
    if (prepare) prepare();
    WriteFileBytes(dir.File("session.sh"), session);
    fs::permissions(dir.File("session.sh"), fs::perms::owner_all, fs::perm_options::add);
    // The program's settings go to the test's folder, not the user's; it draws on the virtual
    // display, not on the test programs' offscreen platform.
    const std::string cmd = "cd '" + dir.Path() + "' && unset QT_QPA_PLATFORM && HOME='" + dir.Path() +
                            "' XDG_CONFIG_HOME='" + dir.Path() +
                            "' timeout -k 5 90 xvfb-run -a -s '-screen 0 1024x768x24' ./session.sh '" + program +
                            "' >xvfb.log 2>&1";
    const int rc = std::system(cmd.c_str());
    const std::string result = ReadFileBytes(dir.File("result"));
    EXPECT_EQ(rc, 0) << result << ReadFileBytes(dir.File("xvfb.log"));
    return result;
}

bool VirtualDisplayTools() {
    for (const char* tool : {"xvfb-run", "xdotool", "import", "identify", "timeout"})
        if (!OnPath(tool)) return false;
    return true;
}

TEST(Smoke, TheProgramOpensTheSampleCampaignInAWindowOnAVirtualDisplay) {
    if (!VirtualDisplayTools()) GTEST_SKIP() << "xvfb, xdotool or imagemagick is not installed (scripts/deps.sh installs them)";
    TempDir dir;
    const std::string result = RunSession(dir, Session);
    EXPECT_EQ(result, "window=yes\nalive=yes\nexit=0\n") << ReadFileBytes(dir.File("program.log"));

    QImage shot(QString::fromStdString(dir.File("shot.png")));
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(1024, 768));
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2) colours.insert(shot.pixel(x, y));
    // The map of the region is drawn in far more than a handful of colours.
    EXPECT_GT(colours.size(), 200) << "the screen shows " << colours.size() << " colours";

    // Looking is not editing: the campaign's files are as they were.
    for (const char* f : {"saltmarch.wld", "saltmarch.lym", "saltmarch.LNK", "saltmarch.lyn"})
        EXPECT_EQ(ReadFileBytes(dir.File(f)), ReadFileBytes(SourceDir() + "/examples/" + f)) << f;
}

// The player display full screen on the virtual display's one screen: it comes up over the
// whole screen with the fog in its colour and the revealed part of the map, and the keyboard
// stays with the game master's window (File > Exit from the keyboard still ends the program).
const std::string PlayerSession = R"sh(#!/bin/sh
dir=$(dirname "$0")
"$1" "$dir/saltmarch.wld" >"$dir/program.log" 2>&1 &
pid=$!
main= player=
i=0
while [ $i -lt 80 ] && kill -0 $pid 2>/dev/null; do
  main=$(xdotool search --onlyvisible --name '^Tessany$' 2>/dev/null | head -n 1)
  player=$(xdotool search --onlyvisible --name '^Player Display$' 2>/dev/null | head -n 1)
  [ -n "$main" ] && [ -n "$player" ] && break
  i=$((i + 1)); sleep 0.25
done
[ -n "$player" ] && echo "player=yes" >"$dir/result" || echo "player=no" >"$dir/result"
xdotool getwindowgeometry "$player" 2>/dev/null | grep -o 'Geometry: .*' >>"$dir/result"
i=0
while [ -n "$player" ] && [ $i -lt 40 ]; do
  import -window root "$dir/shot.png" 2>/dev/null
  colours=$(identify -format '%k' "$dir/shot.png" 2>/dev/null || echo 0)
  [ "${colours:-0}" -gt 20 ] && break
  i=$((i + 1)); sleep 0.25
done
[ "$(xdotool getwindowfocus 2>/dev/null)" != "$player" ] && echo "focus=gm" >>"$dir/result" || echo "focus=player" >>"$dir/result"
)sh" + std::string(LeaveByFileExit);

TEST(Smoke, ThePlayerDisplayOpensFullScreenWithItsFogAndLeavesTheKeyboardToTheGameMaster) {
    if (!VirtualDisplayTools()) GTEST_SKIP() << "xvfb, xdotool or imagemagick is not installed (scripts/deps.sh installs them)";
    TempDir dir;
    const std::string result = RunSession(dir, PlayerSession, [&] {
        // Open, full screen on the first screen; fog of colour 0x00302820 with one room revealed.
        TPlayerFile fog;
        fog.Display.Open = true;
        fog.Display.FullScreen = true;
        fog.Display.FogColour = 0x00302820;
        fog.Fog.Add(0, TFogArea::Rectangle(foReveal, {20000, 10000, 60000, 50000}));
        WritePlayerFile(dir.File("saltmarch.FOG"), fog);
    });
    EXPECT_EQ(result, "player=yes\nGeometry: 1024x768\nfocus=gm\nexit=0\n") << ReadFileBytes(dir.File("program.log"));

    QImage shot(QString::fromStdString(dir.File("shot.png")));
    ASSERT_FALSE(shot.isNull());
    int fogged = 0;
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 2)
        for (int x = 0; x < shot.width(); x += 2) {
            colours.insert(shot.pixel(x, y));
            fogged += (shot.pixel(x, y) & 0xFFFFFF) == 0x202830;
        }
    const int samples = (shot.width() / 2) * (shot.height() / 2);
    EXPECT_GT(fogged, samples / 2) << "the screen is mostly fog";
    EXPECT_LT(fogged, samples) << "the room shows through";
    EXPECT_GT(colours.size(), 50) << "the revealed map shows in many colours";
}

} // namespace
} // namespace tsy::test
