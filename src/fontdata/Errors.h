// The editor's failures. Every failure that a command meets is thrown as one
// of these; the window catches it at the command's edge and shows its text,
// and the command's remaining steps are skipped.
#pragma once

#include <stdexcept>
#include <string>

class EEditorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text that is no number ("'%s' is not a valid integer value").
class EConvertError : public EEditorError {
public:
    using EEditorError::EEditorError;
};

// A file that cannot be opened, read, created or written.
class EFileError : public EEditorError {
public:
    using EEditorError::EEditorError;
};

// Input that was read but cannot be used (a ROM image too short for its
// release, a picture that cannot be decoded, a pixel with no code).
class EInputError : public EEditorError {
public:
    using EEditorError::EEditorError;
};
