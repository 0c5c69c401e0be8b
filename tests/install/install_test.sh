#!/bin/sh
# make install into a temporary DESTDIR (with a space in its name), and the
# Debian package, checked: the tree, the installed programs, the desktop
# entry, the screen saver's entries, the AppStream file, the manual pages (and that they list the
# options --help lists), the package's contents and control fields, lintian;
# then make uninstall: refused for another DESTDIR or PREFIX, and plain, it
# removes what the install put there and the folders it made, nothing else.
#   install_test.sh BUILD_DIR VERSION
set -eu
build=$1
version=$2
top=$(cd "$(dirname "$0")/../.." && pwd)
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

destdir="$dir/root y"
root="$destdir/usr"
# A folder with a file of another program's, there before the install.
mkdir -p "$root/share/applications"
echo other >"$root/share/applications/other.desktop"
python3 "$top/scripts/install-record.py" install "$build" "$destdir" /usr
for f in bin/ringzoom bin/ringzoom-capture share/applications/ringzoom.desktop \
         share/metainfo/org.ringzoom.ringzoom.metainfo.xml share/man/man6/ringzoom.6.gz \
         share/man/man1/ringzoom-capture.1.gz share/doc/ringzoom/copyright share/doc/ringzoom/changelog.gz \
         share/xscreensaver/config/ringzoom.xml share/applications/screensavers/ringzoom.desktop; do
  [ -f "$root/$f" ] || fail "not installed: $f"
done
for size in 16 32 48 64 128 256; do
  icon="$root/share/icons/hicolor/${size}x$size/apps/ringzoom.png"
  [ -f "$icon" ] || fail "no icon of $size"
  identify -format '%w %h' "$icon" | grep -qx "$size $size" || fail "icon $size is not ${size}x$size"
done

# The installed programs run from there.
[ "$("$root/bin/ringzoom" --version)" = "ringzoom $version" ] || fail "ringzoom --version"
[ "$("$root/bin/ringzoom-capture" --version)" = "ringzoom-capture $version" ] || fail "ringzoom-capture --version"
"$root/bin/ringzoom-capture" -o "$dir/three.raw" -n 3
[ "$(wc -c <"$dir/three.raw")" -eq 192000 ] || fail "the installed capture tool wrote no three frames"
# Its video encoders, a module it loads from the library folder installed with it.
"$root/bin/ringzoom-capture" -o "$dir/three.mp4" -n 3 || fail "the installed capture tool made no video"
[ "$(ffprobe -v error -count_frames -show_entries stream=nb_read_frames -of csv=p=0 "$dir/three.mp4")" = 3 ] ||
  fail "the installed capture tool's video has not three frames"

desktop-file-validate "$root/share/applications/ringzoom.desktop" || fail "desktop entry"
# The screen saver's entries: a valid entry that runs the installed program
# as a saver, and well-formed settings for xscreensaver's dialog.
saver="$root/share/applications/screensavers/ringzoom.desktop"
desktop-file-validate "$saver" || fail "screen saver entry"
grep -qx 'Exec=ringzoom --root' "$saver" || fail "screen saver entry: $(grep Exec "$saver")"
xmllint --noout "$root/share/xscreensaver/config/ringzoom.xml" || fail "xscreensaver settings"
appstreamcli validate --no-net "$root/share/metainfo/org.ringzoom.ringzoom.metainfo.xml" >/dev/null ||
  fail "AppStream metadata"

# The manual pages: clean for groff, and the options --help lists.
options() { grep -o -- '--[a-z][a-z-]*' | sort -u; }
for page in man6/ringzoom.6 man1/ringzoom-capture.1; do
  warnings=$(gzip -dc "$root/share/man/$page.gz" | LC_ALL=C.UTF-8 groff -ww -z -man 2>&1)
  [ -z "$warnings" ] || fail "groff on $page: $warnings"
done
for program in ringzoom ringzoom-capture; do
  page=$(ls "$root/share/man"/man*/"$program".[16].gz)
  from_help=$("$root/bin/$program" --help | options)
  from_page=$(gzip -dc "$page" | sed 's/\\-/-/g' | options)
  [ "$from_help" = "$from_page" ] || fail "$program: --help and the manual page list other options:
--help: $(echo $from_help)
manual: $(echo $from_page)"
done

# The package.
(cd "$build" && cpack -G DEB -B "$dir/deb" -D CPACK_OUTPUT_FILE_PREFIX="$dir/deb" >/dev/null)
deb=$(ls "$dir"/deb/ringzoom_"$version"_amd64.deb)
contents=$(dpkg-deb -c "$deb")
for f in usr/bin/ringzoom usr/bin/ringzoom-capture usr/lib/x86_64-linux-gnu/ringzoom/ringzoom-capture-video.so usr/share/doc/ringzoom/copyright \
         usr/share/applications/ringzoom.desktop usr/share/man/man6/ringzoom.6.gz \
         usr/share/xscreensaver/config/ringzoom.xml usr/share/applications/screensavers/ringzoom.desktop; do
  echo "$contents" | grep -q " ./$f\$" || fail "the package has no $f"
done
[ "$(dpkg-deb -f "$deb" Package)" = ringzoom ] || fail "Package field"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version field"
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "Architecture field"
dpkg-deb -f "$deb" Depends | grep -q libsdl2 || fail "Depends found no SDL from the binaries"
dpkg-deb -f "$deb" Depends | grep -q libavcodec || fail "Depends found no libavcodec from the video module"
report=$(lintian --tag-display-limit 0 "$deb" 2>&1 | grep -E '^(E|W):' || true)
[ -z "$report" ] || fail "lintian: $report"

# make uninstall: not where the record says the install went: refused.
uninstall() { make -s -C "$top" uninstall BUILD_DIR="$build" "$@" 2>&1; }
for wrong in "DESTDIR=$dir/elsewhere" "DESTDIR=" "PREFIX=/usr/local"; do
  said=$(uninstall "$wrong") && fail "make uninstall $wrong: not refused"
  echo "$said" | grep -q "^make uninstall: the install from .* went to DESTDIR=.*nothing removed" ||
    fail "make uninstall $wrong said: $said"
  [ -f "$root/bin/ringzoom" ] || fail "make uninstall $wrong removed files"
done
# Plainly: what the install put there goes, with the folders it made; the
# other program's file and its folder stay.
uninstall >/dev/null || fail "make uninstall"
left=$(cd "$destdir" && find . -mindepth 1 | sort | tr '\n' ' ')
[ "$left" = "./usr ./usr/share ./usr/share/applications ./usr/share/applications/other.desktop " ] ||
  fail "make uninstall left: $left"
said=$(uninstall) && fail "a second make uninstall: not refused"
echo "$said" | grep -q "nothing installed" || fail "a second make uninstall said: $said"

# make uninstall follows no link out of the tree and removes only what is
# still as installed: the doc folder replaced by a link to a folder of
# someone else's, and a manual page changed since, are left alone.
again="$dir/again"
python3 "$top/scripts/install-record.py" install "$build" "$again" /usr/local
mkdir "$dir/theirs"
echo theirs >"$dir/theirs/copyright"
echo theirs >"$dir/theirs/changelog.gz"
rm -r "$again/usr/local/share/doc/ringzoom"
ln -s "$dir/theirs" "$again/usr/local/share/doc/ringzoom"
echo edited >"$again/usr/local/share/man/man6/ringzoom.6.gz"
said=$(uninstall) || fail "make uninstall after the changes: $said"
[ "$(cat "$dir/theirs/copyright" "$dir/theirs/changelog.gz")" = "theirs
theirs" ] || fail "make uninstall removed files through a link, out of the tree"
[ "$(cat "$again/usr/local/share/man/man6/ringzoom.6.gz")" = edited ] || fail "make uninstall removed a changed file"
[ ! -e "$again/usr/local/bin/ringzoom" ] || fail "make uninstall left the program"
echo "$said" | grep -q "^make uninstall: left 3 not as installed: .*ringzoom.6.gz (it changed since the install)" ||
  fail "make uninstall after the changes said: $said"

# A link under DESTDIR that leads out of it, planted before the install:
# refused in one line, nothing written there or through it.
planted="$dir/planted"
mkdir -p "$planted/usr/local/share/doc" "$dir/outside"
ln -s "$dir/outside" "$planted/usr/local/share/doc/ringzoom"
said=$(python3 "$top/scripts/install-record.py" install "$build" "$planted" /usr/local 2>&1) &&
  fail "an install through a planted link: not refused"
[ "$(echo "$said" | wc -l)" -eq 1 ] && echo "$said" | grep -q "ringzoom is a link out of DESTDIR=.*: nothing installed" ||
  fail "an install through a planted link said: $said"
[ -z "$(ls -A "$dir/outside")" ] || fail "an install wrote through a planted link: $(ls "$dir/outside")"
[ ! -e "$planted/usr/local/bin" ] || fail "an install through a planted link wrote before it refused"
[ ! -e "$build/install-record.json" ] || fail "a refused install left a record"

# DESTDIR a file, not a folder: one line, nothing made.
echo plain >"$dir/plain"
said=$(python3 "$top/scripts/install-record.py" install "$build" "$dir/plain" /usr/local 2>&1) &&
  fail "an install into a file: not refused"
[ "$said" = "make install: DESTDIR=$dir/plain is not a folder: nothing installed" ] ||
  fail "an install into a file said: $said"
[ "$(cat "$dir/plain")" = plain ] || fail "an install into a file changed it"

# A full disk (a 100 KB tmpfs, in a mount namespace of the test's own): one
# line, and nothing of the install left there, no record to uninstall.
mkdir "$dir/small"
if unshare --mount true 2>/dev/null; then
  said=$(unshare --mount sh -c 'mount -t tmpfs -o size=100k tmpfs "$1" || exit 99
    python3 "$2" install "$3" "$1/d" /usr/local 2>&1; echo "status $?"; echo "left $(find "$1/d" -type f | wc -l)"' \
    sh "$dir/small" "$top/scripts/install-record.py" "$build")
  case "$said" in *"status 99"*) echo "install: no tmpfs in a mount namespace here; the full disk case skipped" ;;
  *) echo "$said" | grep -q "^make install: cannot install into $dir/small/d/usr/local (.*): what it had written is removed again$" ||
       fail "an install onto a full disk said: $said"
     echo "$said" | grep -q "^status 1$" || fail "an install onto a full disk: $said"
     echo "$said" | grep -q "^left 0$" || fail "an install onto a full disk left files: $said"
     [ ! -e "$build/install-record.json" ] || fail "an install onto a full disk left a record" ;;
  esac
fi
echo "install: tree, programs, desktop entry, AppStream, manual pages, package and uninstall as expected; links out of DESTDIR, a file for DESTDIR and a full disk refused"
