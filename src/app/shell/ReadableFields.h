#pragma once
// Fields a person can read: a read-only field that shows a value is at least as wide as the value, so that
// its layout gives it the room (a field narrower than its text shows the end of it, cut at the start:
// ".00000" for 100000, "eaction" for Reaction).

class QLineEdit;

namespace norvatek {

// From now on the field's least width follows its text, never below the least width it has now.
void keepTextWhole(QLineEdit* field);

}  // namespace norvatek
