#!/usr/bin/env bash
# Checks that no code under src/ reads or writes numbers or dates through the process locale, which the
# desktop toolkit sets from the user's environment as the application starts (under a German or French
# locale the C library's decimal separator is a comma): files, archives and reports must hold the same bytes
# in every locale. Refused, outside comments:
#   - the C library's number readers: strtod, strtof, strtold, atof, and std::stod, stof, stold (which call
#     them), the wide-character ones too;
#   - a scanf-family call whose format reads a floating-point number (%f, %e, %g, %a);
#   - a printf-family call of the C library whose format writes one (fmt's printf and the reports' own
#     printf(text, ...) are locale-free; the one C-locale helper, src/platform/CFormat.h, is excepted);
#   - the C library's date texts (strftime, strptime) and std::put_time / std::get_time;
#   - changing the C++ global locale (std::locale::global) or taking the environment's (std::locale("")),
#     which would make every string stream follow the user's locale.
# In window code (app/, the *windows/ folders and workspace/), where a field that needs a number is read
# whole and one that holds other text is named (platform::fieldNumber), also refused:
#   - a platform::readNumber that does not name its rule: the default takes the leading digits ("1,5" is 1);
#   - the toolkit's conversion of a text to a number without its ok flag (text().toDouble() and the like),
#     which makes "abc" 0.
# Names each offence with its file and line and fails.
# Outside src/ (the tests, which put a comma locale in place to show that the product does not follow it), a
# line that says why in a comment "// locale on purpose: <why>" is let through; under src/ nothing is.
#   scripts/check-locale-free.sh [source folder, default src]
set -euo pipefail
cd "$(dirname "$0")/.."
root=${1:-src}
on_purpose=
[ "${root%/}" = src ] || on_purpose='//[[:space:]]*locale on purpose:'

# Lines of C and C++ files ("file:line: text") with "//" comments cut off (a "//" inside a string is rare
# enough here) that match the pattern, under the source folder or under the folders named after it.
lines() {
  local pattern=$1
  shift
  [ $# -gt 0 ] || set -- "$root"
  grep -rnE --include='*.cpp' --include='*.h' --include='*.hpp' --include='*.c' "$pattern" "$@" |
    if [ -n "$on_purpose" ]; then grep -vE "$on_purpose" || true; else cat; fi |
    sed -E -e 's#^([^:]*:[0-9]+:)(([^"/]|"([^"\\]|\\.)*"|/[^/])*)//.*$#\1\2#' -e 's#^([^:]*:[0-9]+:)#\1 #' |
    grep -E "$pattern" || true
}
# The folders of window code.
window_code=()
for folder in "$root"/app "$root"/*windows "$root"/workspace; do
  [ -d "$folder" ] && window_code+=("$folder")
done
float_conversion='%[-+ #0-9.*hlLjzt'"'"']*[fFeEgGaA]'
# A name of the C library: at the start of an expression, or after "std::" or "::" (so not fmt::sprintf, nor
# a member function).
c_name() { echo "(^|[^A-Za-z0-9_.>:])(std::|::)?($1)[[:space:]]*\("; }

offences=$(
  {
    lines "$(c_name 'strto(d|f|ld)|wcsto(d|f|ld)|atof|sto(d|f|ld)')" |
      sed 's/$/   [reads a number in the process locale]/'
    lines "$(c_name 'v?f?s?scanf')" | grep -E "$float_conversion" |
      sed 's/$/   [scans a number in the process locale]/'
    {
      # printf(text, format, ...) of the reports appends to a text through fmt: the C library's printf takes
      # the format (a literal) first.
      lines "$(c_name 'printf')" | grep -E '(^|[^A-Za-z0-9_])printf[[:space:]]*\([[:space:]]*"'
      lines "$(c_name 'v?fprintf|v?s?n?printf|v?dprintf|v?asprintf')" | grep -vE '(^|[^A-Za-z0-9_:])printf[[:space:]]*\('
    } | grep -E "$float_conversion" | grep -v '^[^:]*platform/CFormat\.h:' |
      sed 's/$/   [prints a number in the process locale]/'
    lines "$(c_name 'strftime|strptime|put_time|get_time')" |
      sed 's/$/   [writes or reads a date in the process locale]/'
    lines 'locale::global[[:space:]]*\(|std::locale[[:space:]]*\([[:space:]]*""' |
      sed 's/$/   [sets the C++ locale from the environment]/'
    if [ ${#window_code[@]} -gt 0 ]; then
      lines '(^|[^A-Za-z0-9_])readNumber[[:space:]]*\(' "${window_code[@]}" | grep -v 'NumberRule' |
        sed 's/$/   [reads the leading digits of a window field: name the rule, or use platform::fieldNumber]/'
      lines '[Tt]ext[[:space:]]*\([^;]*\.to(Double|Float|U?Int|U?Long|U?LongLong|U?Short)[[:space:]]*\([[:space:]]*\)' \
        "${window_code[@]}" |
        sed 's/$/   [reads a window field as 0 when it holds no number: use platform::fieldNumber]/'
    fi
  } | sort -u
)
if [ -n "$offences" ]; then
  echo "locale-free check: these conversions follow the process locale or take a window field's leading"
  echo "digits (use std::from_chars, platform::readNumber, platform::fieldNumber, fmt or the C-locale helper"
  echo "instead):"
  echo "$offences"
  exit 1
fi
