#!/usr/bin/env bash
# package.sh [VERSION]
# Makes every download that can be made on Linux, named by VERSION (what
# git describe says of the checkout unless given, "unversioned" outside a
# git checkout; a leading v is dropped), in dist/:
#   emboss-cube-VERSION-windows-x64.zip     emboss-cube.exe, its four run-time files, NOTICE.txt
#   emboss-cube-VERSION-linux-x86_64.tar.gz a folder of emboss-cube, its four run-time files, NOTICE.txt
#   emboss-cube-VERSION-web.zip             the web page, with NOTICE.txt
# and checks each before it is put there: the Windows program unpacked from
# its zip through the viewer's black-box tests under Wine
# (tools/release/windows-check.sh), the Linux program, built in a Debian 11
# root, for what it loads and the glibc it asks for, then unpacked from its
# tarball through the same tests in a bare Debian 11 root
# (tools/release/linux-check.sh), the page unpacked from its zip
# (build-web/page/, which the release publishes to GitHub Pages) through the
# browser tests in three engines (tools/test-web.sh), and every download's
# list of files against what the program needs. The test command runs this for
# its Windows, Linux and web checks; the release workflow runs it with the
# tag.
set -euo pipefail
cd "$(dirname "$0")/../.."
source tools/lib/downloads.sh
source tools/lib/phase.sh
version=$(version_name "${1:-}")

tools/install-deps.sh --test --windows --linux --web
windows_zip() {
  phase "Windows zip, under Wine" tools/release/windows-check.sh
  zip_holds build-windows/emboss-cube-windows-x64.zip emboss-cube.exe $runtime_files NOTICE.txt
}
linux_tarball() {
  phase "Linux tarball, Debian 11" tools/release/linux-check.sh "$version"
}
web_zip() {
  phase "web zip, in 3 engines" tools/test-web.sh
  zip_holds build-web/emboss-cube-web.zip index.html page.js lab.js emboss-cube.js emboss-cube.wasm $runtime_files NOTICE.txt
}
# The viewer's tests under Wine and in the Debian 11 root run one program at
# a time, and the browsers draw at the display's 60 frames a second: each
# alone leaves much of a core free, so the three checks run side by side.
side_by_side windows_zip linux_tarball web_zip

mkdir -p dist
cp build-windows/emboss-cube-windows-x64.zip "dist/emboss-cube-$version-windows-x64.zip"
cp "build-linux/emboss-cube-$version-linux-x86_64.tar.gz" dist/
cp build-web/emboss-cube-web.zip "dist/emboss-cube-$version-web.zip"
echo "Downloads: dist/emboss-cube-$version-windows-x64.zip, dist/emboss-cube-$version-linux-x86_64.tar.gz," \
  "dist/emboss-cube-$version-web.zip"
