#!/usr/bin/env bash
# The locale-free check on one-file source trees: it refuses each way of reading or writing a number or a
# date through the process locale, and passes the locale-free ones beside them. Then the check itself, on
# the sources.
set -uo pipefail
check="$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-locale-free.sh"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir "$root/scripts" && cp "$check" "$root/scripts/"
failures=0

# expect <exit code> <line of C++> [folder] : the check of a tree whose one file, in src/<folder> (lib by
# default), holds that line.
expect() {
  local folder=${3:-lib}
  rm -rf "$root/src" && mkdir -p "$root/src/$folder"
  printf '%s\n' "$2" >"$root/src/$folder/File.cpp"
  local out rc
  out=$(bash "$root/scripts/check-locale-free.sh" 2>&1)
  rc=$?
  if [[ $rc -ne $1 || ( $1 -ne 0 && $out != *"File.cpp:1:"* ) ]]; then
    echo "FAILED (exit $rc, expected $1): $2"
    echo "$out"
    failures=$((failures + 1))
  fi
}

for refused in \
  'double x = std::strtod(text, &end);' \
  'double x = strtof(text, nullptr);' \
  'double x = atof(text);' \
  'const double x = std::stod(text);' \
  'if (std::sscanf(line, "%lf", &x) == 1) {}' \
  'n = snprintf(buffer, sizeof buffer, "%.3f", x);' \
  'std::fprintf(file, "%g\n", x);' \
  'printf("%e", x);' \
  'std::strftime(out, 64, "%b %d", &when);' \
  'std::locale::global(std::locale(""));'; do
  expect 1 "$refused"
done
for passed in \
  'std::from_chars(text.data(), text.data() + text.size(), x);' \
  'text += fmt::sprintf("%.3f", x);' \
  'printf(text, "%s = %f\n", name, x);  // the reports own printf' \
  'std::fprintf(stderr, "%s\n", message.c_str());' \
  'if (std::sscanf(line, "%15s %ld", word, &n) == 2) {}' \
  'const auto n = parser.stod_like(text); // std::strtod(text) in a comment' \
  'const long n = std::strtol(text, nullptr, 10);'; do
  expect 0 "$passed"
done

# Window code reads a field whole: the leading digits of a reader that names no rule, and a conversion of a
# field's text without its ok flag, are refused there; elsewhere (a data reader) the default rule stands.
for folder in app/model bayeswindows workspace; do
  for refused in \
    'const double alpha = platform::readNumber(alphaField.text).value_or(0.0);' \
    'const double x = field->text().trimmed().toDouble();' \
    'const long n = sender->text().toLong( );' \
    'const int n = combo->currentText().toInt();'; do
    expect 1 "$refused" "$folder"
  done
  for passed in \
    'const auto alpha = platform::readNumber(alphaField.text, platform::NumberRule::Whole);' \
    'const auto seed = platform::fieldNumber(seedField.text, kSeedField);' \
    'const double x = field->text().toDouble(&ok);' \
    'const int page = item->data(0, kPageRole).toInt();' \
    'const auto v = readNumberOfRows(table);'; do
    expect 0 "$passed" "$folder"
  done
done
expect 0 'const auto cell = platform::readNumber(text);' data

# A line that says it follows the locale on purpose is let through in the tests (which put a comma locale
# in place to show the product does not follow it), never in the sources.
on_purpose='std::locale::global(std::locale(std::locale::classic(), new Comma));  // locale on purpose: tested'
expect 1 "$on_purpose"
rm -rf "$root/src" "$root/tests" && mkdir -p "$root/tests/lib"
printf '%s\n' "$on_purpose" 'const double x = std::stod(text);' >"$root/tests/lib/File.cpp"
out=$(bash "$root/scripts/check-locale-free.sh" tests 2>&1)
if [[ $? -ne 1 || $out == *"File.cpp:1:"* || $out != *"File.cpp:2:"* ]]; then
  echo "FAILED: the tests' line on purpose let through, the other refused"
  echo "$out"
  failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures case(s) of the locale-free check failed"
  exit 1
fi
bash "$check"
# The tests hold to the same rule: a test that reads or writes its numbers through the process locale fails
# or passes for its own conversions when the suite runs under a decimal-comma locale.
bash "$check" tests
