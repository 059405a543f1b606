#ifndef DEVICECOMMANDS_H
#define DEVICECOMMANDS_H

#include <QString>

// Command texts (code + operands, lower-case hex, no frame) of every device
// command; the same on the serial link and on the network. Frame them with
// frameCommand()/commandFrame() from commandframe.h. Pure; keeps no state.

// "ab" (show borders) when borderEn is not 0, else "ac" (hide borders).
QString borderCommand(int borderEn);

// "a7" + resolution code 00..03; any other code gives "a700".
QString resolutionCommand(int reso);

// "a8": start automatic scene switching.
QString playScenceCommand();

// "aa": stop automatic scene switching.
QString stopScenceCommand();

// "a9" + seconds as two hex digits; time is read as a decimal integer (not a
// number gives 0), then held to 1..255 ("30" gives "a91e").
QString playTimeCommand(const QString &time);

// Scene byte of the store-scene command: 1..4 as "01".."04", else "00".
QString scenceByte(int scenceFlag);

// Store-scene command "a5" for 4 channels: chx_xy is a WindowHexList of
// exactly 8 items; each item k is sent as its number k (two hex digits) and
// the item unchanged, then the scene byte. A list of any other item count
// logs "list error:" with the count and gives "a5" + scene byte alone.
QString storeScenceCommand4ch(const QString &chx_xy, int scenceFlag);

// The same for 9 channels: exactly 18 items, numbered "01".."12".
QString storeScenceCommand9ch(const QString &chx_xy, int scenceFlag);

// Whether a store-scene text carries its window list; one built from a list
// of the wrong item count holds the code and the scene byte alone.
bool storeScenceHasWindows(const QString &cmd);

// "a6" + scene number as two decimal digits ("a601"; 12 gives "a612");
// a number outside 0..99 gives "a600".
QString readBackCommand(int scenceFlag);

// "ff": read the version text.
QString versionCommand();

#endif // DEVICECOMMANDS_H
