// The editor's failures. Every failure that a command meets is thrown as one
// of these; the window catches it at the command's edge and shows its text,
// and the command's remaining steps are skipped. The text the user sees is
// written where each error is thrown.
#pragma once

#include <stdexcept>
#include <string>

class EEditorError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that cannot be opened, read, created or written.
class EFileError : public EEditorError {
public:
    using EEditorError::EEditorError;
};

// Input that was read but cannot be used (a ROM image too short for its
// release, a picture that cannot be decoded, a pixel with no code, a damaged
// patch).
class EInputError : public EEditorError {
public:
    using EEditorError::EEditorError;
};

// A broken invariant of our own (state that no command should leave, a patch
// that does not reproduce its target). Shown like every other error, so the
// user learns that nothing was written and why.
class EInternalError : public EEditorError {
public:
    using EEditorError::EEditorError;
};
