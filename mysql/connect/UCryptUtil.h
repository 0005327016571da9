#pragma once
// The cipher of stored passwords (user store entries and session files): DES in
// ECB mode under a key derived from a passphrase, written as lower-case
// hexadecimal text, so that files written by earlier versions still load.
//
// The passphrase is a setting ("Security"/"PasswordPassphrase" in config.ini)
// whose default is the value every earlier file was written with; a site can
// choose its own. A passphrase is not a secret kept from a local reader of the
// program, so the cipher only keeps passwords out of plain sight in files.

#include <string>
#include <string_view>

namespace velmora {

// The passphrase every stored password uses unless config.ini names another.
inline constexpr const char* kDefaultPasswordPassphrase = "80926";

// The passphrase in force (config.ini "Security"/"PasswordPassphrase", else the default).
std::string PasswordPassphrase();

// Upper-case hexadecimal MD5 of the first n bytes of text's UTF-16LE form, n
// being its length in characters (the key derivation earlier files used).
std::string MD5Hex(std::string_view text);

// One byte from two hexadecimal digits; throws "Error: not a Hex String".
int HexToInt(std::string_view hex);

// DES-ECB of the text padded with zero bytes to a multiple of 8 (each
// character's low 8 bits); throws "Error: the last char is NULL char." when the
// text ends with a zero character. Returns the cipher bytes.
std::string DesEncryptText(std::string_view plain, std::string_view key);
// Decrypts every complete 8-byte block and drops trailing zero bytes.
std::string DesDecryptText(std::string_view cipher, std::string_view key);

// "" for ""; otherwise 16 hexadecimal digits per started 8 characters.
std::string EncryptPassword(std::string_view plain);
// Pairs of digits (an odd last digit is ignored) back to the password.
std::string DecryptPassword(std::string_view stored);

}  // namespace velmora
