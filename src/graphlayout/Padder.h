#pragma once
// Padders widen a word's collision shape by a number of pixels around it.

#include "graphlayout/Word.h"

namespace norvatek {

class Padder {
public:
    virtual ~Padder() = default;
    virtual void pad(Word&, long) const {}
};

// Grows the word's image (and so its collision rectangle) by the padding on every side, text centred.
class RectanglePadder : public Padder {
public:
    void pad(Word& word, long padding) const override;
};

// Makes opaque every transparent cell of the word's raster within the padding of an opaque cell; the image
// keeps its text.
class WordPixelPadder : public Padder {
public:
    void pad(Word& word, long padding) const override;
};

}  // namespace norvatek
