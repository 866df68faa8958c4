#pragma once
// The key loop's own state: the last key polled.
#include <string>

extern std::string key;

// Every global of the editor and its grid back to its state before start-up.
void resetEditorState();
