#pragma once
// The two ways the box reads a file's bytes, and the spellings of a line break. No toolkit here: the
// text model and the toolkit side share these.

namespace platform {

// A file that is valid UTF-8 is read as UTF-8; any other file byte for byte as Latin-1, so that every
// byte is one character and saving writes the same bytes again.
enum class TextEncoding { Utf8, Latin1 };
enum class LineBreakStyle { Lf, CrLf, Cr };

} // namespace platform
