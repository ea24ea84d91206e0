#!/usr/bin/env bash
# The desktop entry and the AppStream metadata are valid, and the metadata
# carries the project's version.
set -eu
data=$1
desktop-file-validate "$data/com.brantover.Velliper.desktop"
appstreamcli validate --no-net --explain "$data/com.brantover.Velliper.metainfo.xml"
grep -q '<release version="1.0.0"' "$data/com.brantover.Velliper.metainfo.xml"
