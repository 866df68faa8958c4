#pragma once
// Every fixed text the editor shows, in code page 437: the help line, the
// prompts and status lines, the prompts' refusal and break, the error stop's
// report and key wait, and the failure messages. One home, so no part of the
// program spells one differently.
#include <string_view>

namespace console {

// The grid's help line on row 24, and what follows each grid row: three
// blanks and the asterisk of the right edge.
inline constexpr std::string_view HELP_LINE = "<Frecce+spc>=Edit  <S>=Salva  <C>=Carica  <ESC>=esci";
inline constexpr std::string_view ROW_EDGE = "   *";

// Every prompt is followed by a question mark and a blank. A save asks for
// the level and the flag, a load for the level; after a load the status
// lines show both, each label followed by its value.
inline constexpr std::string_view PROMPT_END = "? ";
inline constexpr std::string_view SAVE_LEVEL_PROMPT = "Livello [1-9]:";
inline constexpr std::string_view CROSS_FLAG_PROMPT = "Croce [si'= &h03 no= altro]";
inline constexpr std::string_view LOAD_LEVEL_PROMPT = "Leggi livello [1-9]:";
inline constexpr std::string_view LEVEL_STATUS = "Livello: n.";
inline constexpr std::string_view CROSS_FLAG_STATUS = "Croce  : &h";

// A refused entry, before the prompt comes again; a break at a prompt.
inline constexpr std::string_view START_AGAIN = "Ricominciare da capo";
inline constexpr std::string_view BREAK_TEXT = "*Interruzione*";

// The error stop's report: the message, " nel ", "modulo ", the module name
// in a field of 8, " all'indirizzo ", the call site; then, on the console,
// the key wait's request.
inline constexpr std::string_view REPORT_IN = " nel ";
inline constexpr std::string_view REPORT_MODULE = "modulo ";
inline constexpr std::string_view MODULE_NAME = "GRAVLIN";
inline constexpr std::string_view REPORT_AT = " all'indirizzo ";
inline constexpr std::string_view PRESS_A_KEY = "Premere un tasto per tornare al sistema";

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
