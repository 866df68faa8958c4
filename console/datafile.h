#pragma once
// Positioned access to the data file, 16-bit words at 1-based byte positions,
// unbuffered. At most one file (file number 1) is open at a time.
#include <cstdint>
#include <string_view>

#include "console/call_site.h"

void openData(std::string_view name, console::CallSite where = console::CallSite::current());
void putWord(std::int32_t position, std::int16_t value,
             console::CallSite where = console::CallSite::current());
std::int16_t getWord(std::int32_t position,
                     console::CallSite where = console::CallSite::current());
void closeData(console::CallSite where = console::CallSite::current());

namespace console {
// Whether file 1 is open (for tests and the error stop).
bool dataFileOpen();
// Close file 1 if open, ignoring any failure: the error stop is already
// on its way out and has its report written.
void closeDataQuietly();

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

// Which system call failed: the same error number means different things
// when a file is being created or written.
enum class DataCall { Open, Create, Read, Write, Close };

// The error stop's text for a failed system call of the data file.
std::string_view dataFailureText(int error, DataCall call);
}  // namespace console
