#!/usr/bin/env bash
# The Help documents the build lays into the working folder: each is a PDF that poppler can
# read, with at least its pages and pictures, its text holds its main headings, and every
# picture lies whole inside the text column. The manual also has a bookmark on the page of
# each numbered chapter and section of its source, and its contents list gives each
# chapter that same page.
set -u
workdir=${1:?path of the working folder}
manual_source=${2:?path of user-manual.md}
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# file | fewest pages | most pages | fewest pictures | headings, separated by ';'
cases=(
  "Quorvel User Manual.pdf|12|200|7|Quorvel User Manual;Installing and starting;The main window;How an analysis runs;The sixteen analyses;The graph viewer;The working folder and its files;Settings files;Messages and what to do about them"
  "Quorvel Brochure.pdf|1|2|1|Quorvel;For whom;Sixteen analyses, one button each"
  "Quorvel Disclaimer.pdf|1|2|0|Quorvel Disclaimer;No warranty;Not for safety-of-life use;Licence"
)
# The page margin of the documents, in points (20 mm), and the slack of rounded positions.
margin=56.69
slack=1

for row in "${cases[@]}"; do
  IFS='|' read -r file minPages maxPages minPictures headings <<<"$row"
  pdf="$workdir/$file"
  if [ ! -s "$pdf" ]; then fail "$file: missing or empty"; continue; fi
  if ! info=$(pdfinfo "$pdf" 2>&1); then fail "$file: not a readable PDF: $info"; continue; fi
  # poppler mends a broken cross-reference table without a word; qpdf names it.
  check=$(qpdf --check "$pdf" 2>&1) || fail "$file: qpdf finds the file damaged: $(grep -iE "warn|error|damaged" <<<"$check" | head -n 3)"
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

  # Every picture inside the margins, on pages of any size.
  xml="$scratch/${file%.pdf}"
  pdftohtml -xml -zoom 1 -q "$pdf" "$xml" >/dev/null 2>&1 || fail "$file: pdftohtml cannot read it"
  outside=$(awk -v m="$margin" -v s="$slack" '
    function attr(name) { return match($0, name "=\"[-0-9.]+\"") ? substr($0, RSTART + length(name) + 2, RLENGTH - length(name) - 3) + 0 : -1 }
    /<page / { page = attr("number"); w = attr("width"); h = attr("height") }
    /<image / { l = attr("left"); t = attr("top"); iw = attr("width"); ih = attr("height")
      if (l < m - s || t < m - s || l + iw > w - m + s || t + ih > h - m + s)
        printf "page %d: picture at %g,%g size %gx%g; ", page, l, t, iw, ih }' "$xml.xml")
  [ -z "$outside" ] || fail "$file: pictures outside the text column: $outside"

  if [ "$file" = "Quorvel User Manual.pdf" ]; then
    # The bookmarks as poppler reads them: "page|title", entities decoded.
    bookmarks=$(sed -n 's/.*<item page="\([0-9]*\)">\(.*\)<\/item>.*/\1|\2/p' "$xml.xml" |
      sed 's/&lt;/</g; s/&gt;/>/g; s/&quot;/"/g; s/&apos;/'"'"'/g; s/&amp;/\&/g')
    layout=$(pdftotext -layout -enc UTF-8 "$pdf" - 2>/dev/null)
    # Chapters "# N. ..." and sections "## N.M ..." of the source, emphasis marks dropped.
    chapters=0
    while IFS= read -r line; do
      level=${line%% *}
      title=$(sed 's/^#* *//; s/[`*]//g; s/ *$//' <<<"$line")
      [ "$level" = "#" ] && chapters=$((chapters + 1))
      page=$(awk -F'|' -v t="$title" '$2 == t {print $1; exit}' <<<"$bookmarks")
      if [ -z "$page" ]; then fail "$file: no bookmark \"$title\""; continue; fi
      onPage=$(pdftotext -f "$page" -l "$page" -enc UTF-8 "$pdf" - 2>/dev/null | tr '\n' ' ' | tr -s ' ')
      grep -qF -- "$title" <<<"$onPage" || fail "$file: bookmark \"$title\" points at page $page, which does not hold it"
      [ "$level" = "#" ] || continue
      # The contents line: the chapter's title, then its page at the right.
      awk -v t="$title" -v p="$page" '
        { line = $0; sub(/^ +/, "", line) }
        index(line, t) == 1 && substr(line, length(t) + 1) ~ ("^ +" p " *$") { found = 1 }
        END { exit !found }' <<<"$layout" ||
        fail "$file: the contents give no page $page for \"$title\""
    done < <(grep -E '^(# [0-9]+\. |## [0-9]+\.[0-9]+\.? )' "$manual_source")
    [ "$chapters" -gt 0 ] || fail "$file: no numbered chapter found in $manual_source"
    # Nothing of the source is lost on the way: its last line ends the PDF's text too (a
    # placeholder such as <working folder> read as HTML once swallowed the rest).
    last=$(grep -v '^ *$' "$manual_source" | tail -n 1 | sed 's/[`*]//g; s/^ *//; s/ *$//')
    grep -qF -- "$last" <<<"$text" || fail "$file: its text lacks the source's last line \"$last\""
  fi
  echo "checked: $file ($pages pages, $pictures pictures)"
done

[ $failures -eq 0 ]
