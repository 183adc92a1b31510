// The text windows keep their controls on one board each, declared once: a name neither window declared
// is a fault that names it, never a new, empty control that a run would read as "off" or "nothing typed".

#include "textwindows/TextWindowFixture.h"

#include "platform/Errors.h"
#include "textwindows/TextOptionArrays.h"
#include "textwindows/TextOptionsController.h"

#include <gmock/gmock.h>

using namespace norvatek;
using ::testing::HasSubstr;
using ::testing::ThrowsMessage;

namespace {

using TextControlsTest = norvatek::testing::TextWindowFixture;

}  // namespace

TEST_F(TextControlsTest, AControlNeitherWindowDeclaredIsAFault) {
    TextProcessController panel;
    panel.awakeFromNib();
    const std::size_t declared = panel.controls().controls().size();
    EXPECT_THAT([&] { panel.control("wordCountButon"); },
                ThrowsMessage<InternalError>(HasSubstr("\"wordCountButon\"")));
    EXPECT_EQ(panel.controls().controls().size(), declared);

    // The runs' option builders read only controls the panel declared.
    TextControls controls = panel.controls();
    EXPECT_NO_THROW(textoptions::wordVectorOptions(controls));
    EXPECT_NO_THROW(textoptions::directoryOptions(controls));

    TextOptionsController options;
    EXPECT_THAT([&] { options.control("sampleSise"); }, ThrowsMessage<InternalError>(HasSubstr("\"sampleSise\"")));
    EXPECT_EQ(options.control("sampleSize").items.size(), 6u);
}
