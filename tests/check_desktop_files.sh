#!/usr/bin/env bash
# The desktop entry and the AppStream metadata are valid with nothing for the
# validators to remark, the metadata carries the project's version, and its
# screenshot is the PNG in data/ at the size it states.
set -u
data=$1 version=$2
desktop=$data/com.brantover.velliper.desktop metainfo=$data/com.brantover.velliper.metainfo.xml
status=0
complain() { echo "$*"; status=1; }

remarks=$(desktop-file-validate "$desktop" 2>&1) || complain "desktop-file-validate failed"
[[ -z $remarks ]] || complain "desktop-file-validate: $remarks"
remarks=$(appstreamcli validate --pedantic --no-net --explain "$metainfo" 2>&1) ||
  complain "appstreamcli validate failed"
[[ $remarks == "✔ Validation was successful." ]] || complain "appstreamcli: $remarks"

grep -q "<release version=\"$version\"" "$metainfo" || complain "no release $version"

png=$data/screenshots/main-window.png
[[ -f $png ]] || complain "no screenshot $png"
# The PNG's header holds its width and height as 4-byte big-endian numbers.
size=$(od -An -tu1 -j16 -N8 "$png" | awk '{ print $1*16777216+$2*65536+$3*256+$4 " " $5*16777216+$6*65536+$7*256+$8 }')
read -r width height <<<"$size"
grep -q "width=\"$width\" height=\"$height\">.*/screenshots/main-window.png<" "$metainfo" ||
  complain "the metadata does not state the screenshot's size ${width}x$height"
exit $status
