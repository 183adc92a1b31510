/*
 * Keeps a control's selection as an index into its items, and reads numbers, sorts names and tests
 * paths for the windows. Selecting looks the title up once and stores its position, which
 * titleOfSelectedItem later turns back into text. Each of the free functions turns failure into a
 * plain answer (0, byte order or false) instead of raising an error of its own.
 */
#include "segmentwindows/WindowControls.h"

#include "platform/NumberText.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>

namespace norvatek {

void WindowControl::addItem(std::string title) {
    items.push_back(std::move(title));
}

void WindowControl::selectItemWithTitle(std::string_view title) {
    const auto it = std::find(items.begin(), items.end(), title);
    if (it == items.end())
        selected.reset();
    else
        selected = static_cast<std::size_t>(it - items.begin());
}

std::string WindowControl::titleOfSelectedItem() const {
    // An index past the end reads as no selection, so a list that has shrunk gives an empty title.
    return selected && *selected < items.size() ? items[*selected] : std::string();
}

bool WindowControl::holdsExistingFile() const {
    const auto held = heldPath();
    return held && isExistingFile(*held);
}

int integerValue(std::string_view text) {
    const std::optional<double> value = platform::readNumber(text, platform::NumberRule::Leading);
    // NaN has to leave here: clamp would pass it through, and converting it to int is undefined.
    if (!value || std::isnan(*value)) return 0;
    // Clamping comes before the cast because an out-of-range conversion is undefined too: 1e12
    // becomes 2147483647, while -2.9 is merely truncated to -2.
    const double clamped = std::clamp(*value, static_cast<double>(std::numeric_limits<int>::min()),
                                      static_cast<double>(std::numeric_limits<int>::max()));
    return static_cast<int>(clamped);
}

void sortLocalizedCaseInsensitive(std::vector<std::string>& names) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(icu::Locale::getDefault(), status));
    // Without a collator the order falls back to bytes, where "Zebra" comes before "apple".
    if (U_FAILURE(status) || !collator) {
        std::stable_sort(names.begin(), names.end());
        return;
    }
    // Secondary strength: letters and accents count, case does not.
    collator->setStrength(icu::Collator::SECONDARY);
    // Names that differ only in case compare equal, and the stable sort leaves them in their
    // incoming order.
    std::stable_sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        UErrorCode compareStatus = U_ZERO_ERROR;
        return collator->compareUTF8(a, b, compareStatus) == UCOL_LESS;
    });
}

bool isExistingFolder(const std::string& path) {
    std::error_code ec;
    // The error_code form makes an unreadable path answer false instead of throwing.
    return std::filesystem::is_directory(std::filesystem::u8path(path), ec);
}

bool isExistingFile(const std::string& path) {
    std::error_code ec;
    const auto p = std::filesystem::u8path(path);
    return std::filesystem::exists(p, ec) && !std::filesystem::is_directory(p, ec);
}

}  // namespace norvatek
