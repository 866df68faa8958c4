#pragma once
// The texts the error stop and the prompts report failures with, in code
// page 437. One home, so no part of the program spells one differently.
#include <string_view>

namespace console {

// Console services called outside their ranges.
inline constexpr std::string_view ILLEGAL_CALL = "Chiamata di funzione non lecita";

// Numbers: a value too large for its target, a type character that does
// not fit the number.
inline constexpr std::string_view OVERFLOW_TEXT = "Overflow";
inline constexpr std::string_view TYPE_MISMATCH_TEXT = "Mancata corrispondenza dei tipi";

// Prompted input: redirected input that ends before Enter.
inline constexpr std::string_view END_OF_INPUT = "Input oltre la fine del file";

// The data file and memory.
inline constexpr std::string_view BAD_RECORD_NUMBER = "Numero del record errato";
inline constexpr std::string_view FILE_ALREADY_OPEN = "File gi\x85 aperto";
inline constexpr std::string_view BAD_FILE_NAME_OR_NUMBER = "Nome o numero di file errato";
inline constexpr std::string_view PATH_NOT_FOUND = "Percorso di ricerca non trovato";
inline constexpr std::string_view TOO_MANY_FILES = "Troppi file";
inline constexpr std::string_view PERMISSION_DENIED = "Permesso negato";
inline constexpr std::string_view PATH_ACCESS_ERROR = "Errore di accesso al percorso di ricerca del file";
inline constexpr std::string_view DISK_FULL = "Disco pieno";
inline constexpr std::string_view DEVICE_IO_ERROR = "Errore di I/O su periferica";
inline constexpr std::string_view DISK_NOT_READY = "Disco non pronto";
inline constexpr std::string_view DISK_MEDIA_ERROR = "Errore di supporto del disco";
inline constexpr std::string_view OUT_OF_MEMORY = "Memoria esaurita";

}  // namespace console
