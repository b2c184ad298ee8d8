// What a text file holds that the program's reading passes over without a word: its
// encoding, lone CRs, lines too long for one read, and text hidden behind a Ctrl-Z.
#pragma once

#include <cstdint>
#include <string>

namespace mibo {

struct FileBytes {
  bool opened = false;
  int openErrno = 0;        // why it could not be opened
  bool notRegular = false;  // a directory, device or pipe: not read
  bool readError = false;   // a read failed part-way
  int readErrno = 0;
  std::int64_t size = 0;
  int lines = 0;  // line feeds before any Ctrl-Z, and a last line without one

  // Bytes 80h and above before any Ctrl-Z; whether all of them form UTF-8 sequences.
  std::int64_t nonAscii = 0;
  bool validUtf8 = true;
  // As Shift-JIS: byte pairs that form no character (or none that CP932 defines), and
  // double-byte characters, of which those in the rarely used lead-byte rows E0h-EFh.
  std::int64_t sjisInvalid = 0;
  std::int64_t sjisDouble = 0;
  std::int64_t sjisRareRows = 0;

  // CRs not followed by a line feed: the reading keeps them in the line.
  std::int64_t loneCr = 0;
  int firstLoneCrLine = 0;
  // Lines longer than one read takes (254 bytes before the line end).
  int longLines = 0;
  int firstLongLine = 0;
  std::int64_t longestLine = 0;
  // The first Ctrl-Z, when text other than line ends and Ctrl-Z follows it.
  bool textAfterCtrlZ = false;
  int ctrlZLine = 0;
  int linesAfterCtrlZ = 0;  // lines that hold such text

  // UTF-8 that cannot be read as Shift-JIS text: what the user most likely saved.
  bool looksUtf8() const;
};

// Reads the whole file at path (however large) and tells what it holds.
FileBytes scanFileBytes(const std::string& path);
// The same for bytes in memory (tests and in-memory files).
FileBytes scanBytes(const std::string& bytes);

// A path as the user can find it: absolute, without "." and "..".
std::string fullPath(const std::string& path);
// Why a path that exists cannot be opened for reading ("a directory", "not a regular
// file", "unreadable (...)"), or "" when it does not exist or opens.
std::string whyNotOpened(const std::string& path);

}  // namespace mibo
