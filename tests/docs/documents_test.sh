#!/usr/bin/env bash
# The Help documents the build lays into the working folder: each is a PDF that poppler can
# read, with at least its pages and pictures, and its text holds its main headings.
set -u
workdir=${1:?path of the working folder}
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

# file | fewest pages | most pages | fewest pictures | headings, separated by ';'
cases=(
  "Quorvel User Manual.pdf|12|200|6|Quorvel User Manual;Installing and starting;The main window;How an analysis runs;The sixteen analyses;The graph viewer;The working folder and its files;Settings files;Messages and what to do about them"
  "Quorvel Brochure.pdf|1|2|1|Quorvel;For whom;Sixteen analyses, one button each"
  "Quorvel Disclaimer.pdf|1|2|0|Quorvel Disclaimer;No warranty;Not for safety-of-life use;Licence"
)

for row in "${cases[@]}"; do
  IFS='|' read -r file minPages maxPages minPictures headings <<<"$row"
  pdf="$workdir/$file"
  if [ ! -s "$pdf" ]; then fail "$file: missing or empty"; continue; fi
  if ! info=$(pdfinfo "$pdf" 2>&1); then fail "$file: not a readable PDF: $info"; continue; fi
  pages=$(awk '/^Pages:/ {print $2}' <<<"$info")
  [ "${pages:-0}" -ge "$minPages" ] && [ "${pages:-0}" -le "$maxPages" ] ||
    fail "$file: $pages pages, expected $minPages to $maxPages"
  pictures=$(pdfimages -list "$pdf" 2>/dev/null | tail -n +3 | awk '$3 == "image"' | wc -l)
  [ "$pictures" -ge "$minPictures" ] || fail "$file: $pictures pictures, expected at least $minPictures"
  # Lines joined, so that a heading broken over two lines is still found.
  text=$(pdftotext -enc UTF-8 "$pdf" - 2>/dev/null | tr '\n' ' ' | tr -s ' ')
  IFS=';' read -r -a wanted <<<"$headings"
  for heading in "${wanted[@]}"; do
    grep -qF -- "$heading" <<<"$text" || fail "$file: no heading \"$heading\""
  done
  echo "checked: $file ($pages pages, $pictures pictures)"
done

[ $failures -eq 0 ]
