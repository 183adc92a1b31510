/*
 * Passes each row on as a copy as soon as it arrives. Because nothing is learned from the data,
 * the output format is the input format, set at once, and no row waits for the end of a batch. The
 * format must be set before the first row.
 */
#include "filters/AllFilter.h"

#include "filters/Messages.h"
#include "platform/Text.h"

namespace norvatek {

bool AllFilter::setInputFormat(const InstancesDataset& instanceInfo) {
    Filter::setInputFormat(instanceInfo);
    // Returning true goes with this: the output format is already known.
    setOutputFormat(&instanceInfo);
    return true;
}

bool AllFilter::input(const Instance& instance) {
    if (!requireInputFormat(filtermsg::kAllFilterTitle, filtermsg::kNoInputInstanceFormat)) return false;
    startBatchIfNew();
    // The queue gets its own copy, so the caller keeps its row.
    push(instance.copy());
    return true;
}

std::string AllFilter::toSource(const std::string& className, const InstancesDataset& /*data*/) {
    // Only this line goes through the formatter; the fixed text is appended as it is.
    std::string text = platform::stringWithFormat("class %@ {\n", className);
    text += "  /**\n"
            "   * filters a single row\n"
            "   * \n"
            "   * @param i the row to process\n"
            "   * @return the processed row\n"
            "   */\n"
            "  public static Object[] filter(Object[] i) {\n"
            "    return i;\n"
            "  }\n"
            "\n"
            "  /**\n"
            "   * filters multiple rows\n"
            "   * \n"
            "   * @param i the rows to process\n"
            "   * @return the processed rows\n"
            "   */\n"
            "  public static Object[][] filter(Object[][] i) {\n"
            "    return i;\n"
            "  }\n"
            "}\n";
    return text;
}

}  // namespace norvatek
