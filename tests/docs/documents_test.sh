#!/usr/bin/env bash
# The Help documents the build lays into the working folder: each is a PDF that poppler can
# read, with at least its pages and pictures, its text holds its main headings, every
# picture lies whole inside the text column, and every line of text lies on one page only.
# Each document's outline begins with its title, on page 1, and has a bookmark for each of
# its main headings. The manual also has a bookmark on the page of each chapter and section
# of its source, each section's nested under its chapter; its contents list gives each
# chapter that same page and links there, and its references "(chapter N)" and "(section
# N.M)" link to the page of that heading.
set -u
workdir=${1:?path of the working folder}
manual_source=${2:?path of user-manual.md}
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# manual_command RE: sets command to the manual's command block whose first line matches RE
# (after its indent), without the indent, and checks that the PDF prints each of its lines.
manual_command() {
  local printed line squeezed
  command=$(awk -v re="^    $1" '$0 ~ re { block = 1 } block && !/^    / { exit }
    block { sub(/^    /, ""); print }' "$manual_source")
  [ -n "$command" ] || { fail "user-manual.md: no command block that begins \"$1\""; return; }
  # Lines as printed, a page's form feed dropped.
  printed=$(pdftotext -layout -enc UTF-8 "$workdir/Quorvel User Manual.pdf" - 2>/dev/null | tr -d '\f' |
    sed 's/^ *//; s/  */ /g')
  while IFS= read -r line; do
    squeezed=$(sed 's/^ *//; s/  */ /g' <<<"$line")
    grep -qxF -- "$squeezed" <<<"$printed" ||
      fail "the manual's PDF does not print the command line \"$line\""
  done <<<"$command"
}

# The manual's PDF as a copy from it gives its lines: page breaks dropped, each line without
# its indent and with its blanks squeezed.
squeeze() { sed 's/^ *//; s/  */ /g' <<<"$1"; }
printed_lines=$(pdftotext -layout -enc UTF-8 "$workdir/Quorvel User Manual.pdf" - 2>/dev/null | tr -d '\f' |
  sed 's/^ *//; s/  */ /g')

# is_command WORD: whether a command block or code span whose first word is WORD is a
# command to type: it runs a program of the working folder or the sources ("./..."), sets
# a shell variable first, or names a program (of the PATH, or one of a desktop that a test
# machine may lack). Program output ("QV_UDRE: ...") and file contents are none.
is_command() {
  [[ $1 =~ ^(\./|[A-Za-z_][A-Za-z0-9_]*=) ]] && return 0
  case $1 in sudo | ssh | xdg-mime) return 0 ;; esac
  type -P -- "$1" >/dev/null
}

# as_printed RE: sets command to the manual's command block whose first line matches RE
# (after its indent) as the PDF prints it: as many lines of the PDF's text as the block has,
# from the first that begins with the block's first two words, page numbers passed over.
as_printed() {
  local block first
  block=$(awk -v re="^    $1" '$0 ~ re { block = 1 } block && !/^    / { exit }
    block { sub(/^    /, ""); print }' "$manual_source")
  command=
  [ -n "$block" ] || { fail "user-manual.md: no command block that begins \"$1\""; return; }
  first=$(squeeze "$(head -n 1 <<<"$block")" | awk '{ print $1 " " $2 }')
  command=$(grep -vxE '[0-9]*' <<<"$printed_lines" | awk -v first="$first" -v n="$(wc -l <<<"$block")" '
    !start && index($0, first) == 1 { start = NR } start && NR < start + n { print }')
  [ -n "$command" ] || fail "the manual's PDF does not print the command that begins \"$first\""
}

# awk_tools DIR: the awks at hand (Debian 12 brings mawk, and gawk may be installed), each
# linked as DIR/<tool>/bin/awk.
awk_tools() {
  local tool path
  for tool in mawk gawk; do
    path=$(command -v "$tool") || continue
    mkdir -p "$1/$tool/bin"
    ln -sf "$path" "$1/$tool/bin/awk"
    echo "$tool"
  done
}

# file | fewest pages | most pages | fewest pictures | headings, the title first, separated by ';'
cases=(
  "Quorvel User Manual.pdf|12|200|7|Quorvel User Manual;Installing and starting;The main window;How an analysis runs;The sixteen analyses;The graph viewer;The working folder and its files;Settings files;Messages and what to do about them"
  "Quorvel Brochure.pdf|1|2|1|Quorvel;For whom;Sixteen analyses, one button each"
  "Quorvel Disclaimer.pdf|1|2|0|Quorvel Disclaimer;No warranty;Not for safety-of-life use;Licence"
)
# The page margin of the documents, in points (20 mm), and the slack of rounded positions.
margin=56.69
slack=1
# attr(name): the number in the attribute name="..." of the current line of XML.
attr='function attr(name) { return match($0, name "=\"[-0-9.]+\"") ? substr($0, RSTART + length(name) + 2, RLENGTH - length(name) - 3) + 0 : -1 }'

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
  outside=$(awk -v m="$margin" -v s="$slack" "$attr"'
    /<page / { page = attr("number"); w = attr("width"); h = attr("height") }
    /<image / { l = attr("left"); t = attr("top"); iw = attr("width"); ih = attr("height")
      if (l < m - s || t < m - s || l + iw > w - m + s || t + ih > h - m + s)
        printf "page %d: picture at %g,%g size %gx%g; ", page, l, t, iw, ih }' "$xml.xml")
  [ -z "$outside" ] || fail "$file: pictures outside the text column: $outside"

  # Every line of text inside the text column, but the page number below it, and the last
  # line of a page not again the first of the next: a line drawn on two pages, even clipped
  # away on one of them, is found twice by a search.
  strays=$(pdftotext -bbox-layout -enc UTF-8 "$pdf" - 2>/dev/null |
    awk -v m="$margin" -v s="$slack" "$attr"'
    /<page / { page++; h = attr("height"); first = "" }
    /<line / { top = attr("yMin"); bottom = attr("yMax"); text = "" }
    /<word / { word = $0; sub(/^[^>]*>/, "", word); sub(/<.*/, "", word); text = text " " word }
    /<\/line>/ {
      sub(/^ /, "", text)
      if (top < m - s || bottom > h - m + s) {
        if (text != page || top < h - m)
          printf "page %d: \"%s\" outside the text column; ", page, text
      } else {
        if (first == "" && text == last) printf "pages %d and %d: \"%s\"; ", page - 1, page, text
        if (first == "") first = text
        final = text
      }
    }
    /<\/page>/ { last = final }')
  [ -z "$strays" ] || fail "$file: lines of text on two pages: $strays"

  # The bookmarks as poppler reads them, "parent|page|title" with the parent's title or
  # nothing, entities decoded.
  bookmarks=$(awk '/^<outline>/ { depth++ } /^<\/outline>/ { depth-- }
    /<item page=/ {
      title = $0; sub(/.*">/, "", title); sub(/<\/item>.*/, "", title); at[depth] = title
      page = $0; sub(/.*page="/, "", page); sub(/".*/, "", page)
      print at[depth - 1] "|" page "|" title }' "$xml.xml" |
    sed 's/&lt;/</g; s/&gt;/>/g; s/&quot;/"/g; s/&#34;/"/g; s/&apos;/'"'"'/g; s/&amp;/\&/g')
  # The title leads the outline; each heading has a bookmark, a chapter's with its number.
  first=$(head -n 1 <<<"$bookmarks")
  [ "$first" = "|1|${wanted[0]}" ] ||
    fail "$file: the outline begins with \"$first\", not with the title \"${wanted[0]}\" on page 1"
  for heading in "${wanted[@]:1}"; do
    awk -F'|' -v h="$heading" '$3 == h || $3 ~ /^[0-9.]+ / && substr($3, index($3, " ") + 1) == h {
        found = 1 } END { exit !found }' <<<"$bookmarks" ||
      fail "$file: no bookmark for the heading \"$heading\""
  done

  if [ "$file" = "Quorvel User Manual.pdf" ]; then
    # The links as "page|text", a link that goes on at the start of the next line joined,
    # also across a page break, whose page number in between is passed over.
    links=$(awk '/<text [^>]*>[0-9]+<\/text>$/ { next }
      /<text / {
        line = $0; sub(/^<text[^>]*>/, "", line); sub(/<\/text>$/, "", line)
        if (open != "" && line !~ ("^<a href=\"[^\"]*#" open "\"")) { print open "|" text; open = "" }
        while (match(line, /<a href="[^"]*#[0-9]+">[^<]*<\/a>/)) {
          a = substr(line, RSTART, RLENGTH); line = substr(line, RSTART + RLENGTH)
          page = a; sub(/^<a href="[^"]*#/, "", page); sub(/".*/, "", page)
          words = a; sub(/^<a [^>]*>/, "", words); sub(/<\/a>$/, "", words)
          if (open == page) text = text " " words
          else { if (open != "") print open "|" text; open = page; text = words }
          if (line != "") { print open "|" text; open = "" }
        } }
      END { if (open != "") print open "|" text }' "$xml.xml" |
      sed 's/&#34;/"/g; s/&quot;/"/g; s/&amp;/\&/g; s/  */ /g; s/| */|/; s/ *$//')
    layout=$(pdftotext -layout -enc UTF-8 "$pdf" - 2>/dev/null)
    # The chapters "# ..." and sections "## ..." of the source after its title, outside code,
    # emphasis marks dropped.
    declare -A pageOf=()
    chapters=0
    chapter=
    while IFS='|' read -r level title; do
      parent=$chapter
      [ "$level" = "#" ] && parent= && chapter=$title && chapters=$((chapters + 1))
      page=$(awk -F'|' -v p="$parent" -v t="$title" '$1 == p && $3 == t { print $2; exit }' <<<"$bookmarks")
      if [ -z "$page" ]; then fail "$file: no bookmark \"$title\"${parent:+ under \"$parent\"}"; continue; fi
      onPage=$(pdftotext -f "$page" -l "$page" -enc UTF-8 "$pdf" - 2>/dev/null | tr '\n' ' ' | tr -s ' ')
      grep -qF -- "$title" <<<"$onPage" ||
        fail "$file: bookmark \"$title\" points at page $page, which does not hold it"
      pageOf[$title]=$page
      number=$(sed -n 's/^\([0-9][0-9.]*[0-9]\|[0-9]\)\.\{0,1\} .*/\1/p' <<<"$title")
      [ -n "$number" ] && pageOf[$number]=$page
      [ "$level" = "#" ] && [ -n "$number" ] || continue
      # The contents line: the chapter's title, then its page at the right; both link there.
      awk -v t="$title" -v p="$page" '
        { line = $0; sub(/^ +/, "", line) }
        index(line, t) == 1 && substr(line, length(t) + 1) ~ ("^ +" p " *$") { found = 1 }
        END { exit !found }' <<<"$layout" ||
        fail "$file: the contents give no page $page for \"$title\""
      entry=${title#"$number". }
      awk -F'|' -v p="$page" -v e="$entry" '$1 == p && index($2, e) == 1 { found = 1 } END { exit !found }' \
        <<<"$links" ||
        fail "$file: the contents entry \"$entry\" links not to page $page"
    done < <(awk '/^ *(```|~~~)/ { code = !code }
      !code && /^##? / && seen++ {
        level = $1; sub(/^#+ */, ""); gsub(/[`*]/, ""); sub(/ *$/, ""); print level "|" $0 }' \
      "$manual_source")
    [ "$chapters" -gt 0 ] || fail "$file: no chapter found in $manual_source"
    # Each reference links to the page of its heading ("chapter 3, "Period Selection"" to
    # that section of chapter 3), and each chapter or section the source refers to has a link.
    referred=
    while IFS='|' read -r page link number name; do
      referred+=" $number "
      target=${name:-$number}
      [ -n "${pageOf[$target]:-}" ] || continue # a name that is no section heading
      [ "${pageOf[$target]}" = "$page" ] ||
        fail "$file: the link \"$link\" leads to page $page, not to ${pageOf[$target]}"
    done < <(awk -F'|' '{ t = $2; sub(/^\(/, "", t) }
      match(t, /^([Cc]hapter [0-9]+|[Ss]ection [0-9]+\.[0-9]+)/) && substr(t, RLENGTH + 1) ~ /^([).,;]|$)/ {
        number = substr(t, index(t, " ") + 1, RLENGTH - index(t, " "))
        name = substr(t, RLENGTH + 1)
        if (name !~ /^, "[^"]*"/) name = ""
        sub(/^, "/, "", name); sub(/".*/, "", name)
        print $1 "|" t "|" number "|" name }' <<<"$links")
    for number in $(tr '\n' ' ' <"$manual_source" | grep -oE '\((chapter|section) [0-9]+(\.[0-9]+)?' |
                    grep -oE '[0-9.]+$' | sort -u); do
      [[ "$referred" == *" $number "* ]] || fail "$file: no reference to chapter or section $number is a link"
    done
    # Nothing of the source is lost on the way: its last line ends the PDF's text too (a
    # placeholder such as <working folder> read as HTML once swallowed the rest).
    # The last words are compared, with line and page breaks read as spaces and the page
    # numbers left out, so that the check does not depend on where the PDF breaks its lines.
    last=$(grep -v '^ *$' "$manual_source" | tail -n 1 | sed 's/[`*]//g' | awk '{ n = NF < 4 ? NF : 4
      for (i = NF - n + 1; i <= NF; i++) printf "%s%s", $i, (i < NF ? " " : "") }')
    pdftotext -enc UTF-8 "$pdf" - 2>/dev/null | tr '\f' '\n' | grep -vx ' *[0-9]* *' | tr -s ' \n' '  ' |
      grep -qF -- "$last" ||
      fail "$file: its text lacks the source's last words \"$last\""
  fi
  echo "checked: $file ($pages pages, $pictures pictures)"
done

# Every command the manual prints works when it is copied from the PDF as printed: each line
# of a command block, and each command of the running text, stands whole on one line of the
# PDF's text. A line broken in two, inside quotes above all, would paste as two commands or
# one that waits for the rest, and find nothing without a word.
commands=0
block=
while IFS= read -r entry; do
  kind=${entry%%$'\t'*}
  text=${entry#*$'\t'}
  if [ "$kind" = span ]; then
    is_command "${text%% *}" || continue
    commands=$((commands + 1))
    grep -qF -- "$(squeeze "$text")" <<<"$printed_lines" ||
      fail "the manual's PDF breaks the command \"$text\" over two lines"
    continue
  fi
  if [ "$kind" != "$block" ]; then
    block=$kind
    typed=
    is_command "${text%% *}" && typed=1 && commands=$((commands + 1))
  fi
  [ -n "$typed" ] || continue
  grep -qxF -- "$(squeeze "$text")" <<<"$printed_lines" ||
    fail "the manual's PDF does not print the command line \"$text\" whole on one line"
done < <(awk '
  # "block<n>\t<line>" for each line of an indented code block, "span\t<code>" for each code
  # span of the running text, its paragraph joined so that a span may cross a line end.
  function flush(  t) {
    t = para
    while (match(t, /`[^`]+`/)) { print "span\t" substr(t, RSTART + 1, RLENGTH - 2); t = substr(t, RSTART + RLENGTH) }
    para = ""
  }
  /^ *$/ { flush(); code = 0; blank = 1; next }
  blank && /^    / { code = 1; block++ }
  code && /^    / { blank = 0; line = $0; sub(/^    /, "", line); print "block" block "\t" line; next }
  { code = 0; blank = 0; line = $0; sub(/^ +/, "", line); para = para " " line }
  END { flush() }' "$manual_source")
[ "$commands" -gt 0 ] || fail "no command found in $manual_source"
echo "checked: $commands commands printed whole"

# The command of chapter 10 that finds the lines of an hour file that do not follow the
# layout, copied as the PDF prints it and run on an hour file of CR LF and LF lines: it
# names each line that the modules cannot read, with its number, and no other.
as_printed 'tr -d'
if [ -n "$command" ]; then
  hex=C64920FFFF001FFF803FFFC007FFE00FFFF001FFF803FFFC007FFE002B2B6B80
  # line | its end | whether the command names it
  lines=(
    "122 25 02 15 12 00 00 18 $hex|crlf|"
    "122 25 02 15 12 00 01 1 $hex|lf|"
    "122 25 02 15 12 00 02 18 ${hex,,}|crlf|named"
    "|crlf|named"
    "122 25 02 15 12 x1 03 18 $hex|crlf|named"
    "122 25 02 15 12 00 04 100 $hex|lf|named"
    "122 25 02 15 12 00 05 63 $hex|crlf|"
    "122 25 02 15 12 00 06 18 ${hex:0:63}|crlf|named"
    "122 25 02 15 12 00 07 18 $hex|crlf|"
  )
  bad="$scratch/bad"
  mkdir -p "$bad"
  : >"$bad/h12.ems"
  expected=
  number=0
  for row in "${lines[@]}"; do
    IFS='|' read -r text end named <<<"$row"
    number=$((number + 1))
    case $end in crlf) ending=$'\r\n' ;; *) ending=$'\n' ;; esac
    printf '%s%s' "$text" "$ending" >>"$bad/h12.ems"
    [ -n "$named" ] && expected+="$number:$text"$'\n'
  done
  found=$(cd "$bad" && bash -c "$command" 2>&1)
  [ "$found" = "${expected%$'\n'}" ] ||
    fail "the command that finds the lines out of the layout, as printed (\"$command\"), printed \"$found\"," \
      "expected \"${expected%$'\n'}\""
  echo "checked: the command that finds the lines out of the layout, as printed"
fi

# The command of chapter 10 that cuts a recording into hour files, taken from the manual as
# it is printed and run on a small recording that crosses a leap day and a New Year, with
# CR LF and LF lines: each line lands, as it stands, in the hour file of its own time stamp,
# a line without a time stamp is named and left out, and a second run writes the same files.
# Its first line names the recording and the archive; the test sets those two itself.
manual_command 'recording=.* archive='
if [ -n "$command" ]; then
  hex=C64920FFFF001FFF803FFFC007FFE00FFFF001FFF803FFFC007FFE002B2B6B80
  # line | its end in the recording (crlf, lf, or none at the end of the file) | hour file
  lines=(
    "122 24 02 29 23 59 59 63 $hex|crlf|PRN122/y2024/d060/h23.ems"
    "122 24 12 31 23 59 58 18 $hex|crlf|PRN122/y2024/d366/h23.ems"
    "122 24 12 31 23 59 59 18 $hex|lf|PRN122/y2024/d366/h23.ems"
    "122 25 01 01 00 00 00 1 $hex|crlf|PRN122/y2025/d001/h00.ems"
    "131 25 01 01 00 00 01 63 $hex|crlf|PRN131/y2025/d001/h00.ems"
    "122 25 03 01 12 00 00 1 $hex|lf|PRN122/y2025/d060/h12.ems"
    "122 25 12 31 23 59 59 2 $hex|crlf|PRN122/y2025/d365/h23.ems"
    "|crlf|"
    "122 24 12 31 23 00 00 2 $hex|none|PRN122/y2024/d366/h23.ems"
  )
  split="$scratch/split"
  mkdir -p "$split/expected"
  : >"$split/receiver.log"
  for row in "${lines[@]}"; do
    IFS='|' read -r text end hour <<<"$row"
    case $end in crlf) ending=$'\r\n' ;; lf) ending=$'\n' ;; *) ending= ;; esac
    printf '%s%s' "$text" "$ending" >>"$split/receiver.log"
    [ -z "$hour" ] && continue
    mkdir -p "$(dirname "$split/expected/$hour")"
    # A last line without its line end is written with an LF.
    printf '%s%s' "$text" "${ending:-$'\n'}" >>"$split/expected/$hour"
  done
  expected=$(cd "$split/expected" && find . -type f | sort)
  tried=0
  for tool in $(awk_tools "$split"); do
    tried=$((tried + 1))
    for round in 1 2; do
      (cd "$split/$tool" && PATH="$split/$tool/bin:$PATH" recording="$split/receiver.log" archive=archive \
        bash -c "$(tail -n +2 <<<"$command")") >"$split/$tool/out" 2>"$split/$tool/err" ||
        fail "$tool, run $round: the command failed: $(cat "$split/$tool/err")"
      made=$(cd "$split/$tool/archive" 2>/dev/null && find . -type f | sort)
      [ "$made" = "$expected" ] ||
        fail "$tool, run $round: the command made $(tr '\n' ' ' <<<"$made")," \
          "expected $(tr '\n' ' ' <<<"$expected")"
      for hour in $expected; do
        cmp -s "$split/expected/$hour" "$split/$tool/archive/$hour" ||
          fail "$tool, run $round: $hour does not hold its lines as they stand"
      done
      grep -q "^line 8 left out" "$split/$tool/err" ||
        fail "$tool, run $round: the empty line 8 is not named: $(cat "$split/$tool/err")"
    done
  done
  [ "$tried" -gt 0 ] || fail "no awk (mawk or gawk) to run the command with"
  echo "checked: the command that cuts a recording into hour files ($tried awk)"
fi

# The command of chapter 10 that finds where a recording's time steps back, taken from the
# manual as it is printed and run on two hour files: one holds its hour twice, the next
# steps back at its first line, and an empty line and a heading are passed over. Its first
# line names the folder of the hour files; the test sets that itself.
manual_command 'hours='
if [ -n "$command" ]; then
  hex=C64920FFFF001FFF803FFFC007FFE00FFFF001FFF803FFFC007FFE002B2B6B80
  back="$scratch/back"
  mkdir -p "$back/d046"
  printf '%s\r\n' "122 25 02 15 15 00 00 18 $hex" "122 25 02 15 15 40 59 26 $hex" \
    "122 25 02 15 15 00 00 18 $hex" "" "122 25 02 15 15 59 59 2 $hex" >"$back/d046/h15.ems"
  printf '%s\n' "PRN122 hour 16" "122 25 02 15 15 59 58 18 $hex" "122 25 02 15 16 00 00 1 $hex" \
    "122 25 02 16 00 00 00 1 $hex" >"$back/d046/h16.ems"
  expected="d046/h15.ems line 3: 25 02 15 15 00 00 after 25 02 15 15 40 59
d046/h16.ems line 2: 25 02 15 15 59 58 after 25 02 15 15 59 59"
  tried=0
  for tool in $(awk_tools "$back"); do
    tried=$((tried + 1))
    found=$(cd "$back" && PATH="$back/$tool/bin:$PATH" hours=d046 bash -c "$(tail -n +2 <<<"$command")" 2>&1) ||
      fail "$tool: the command that finds steps back failed: $found"
    [ "$found" = "$expected" ] ||
      fail "$tool: the command that finds steps back printed \"$found\", expected \"$expected\""
  done
  [ "$tried" -gt 0 ] || fail "no awk (mawk or gawk) to run the command with"
  echo "checked: the command that finds where the time steps back ($tried awk)"
fi

[ $failures -eq 0 ]
