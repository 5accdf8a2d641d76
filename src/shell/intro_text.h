// The texts of the introduction as they read. The program file holds them only in their
// scrambled form (intro_text.cpp builds it from this table at compile time), so nothing
// of this table is emitted into the program itself.
//
// Each of the 34 blocks is the concatenation of its pieces, in order. The screens name what
// they show as characters s .. s + n - 1 of a block, and such a name must cover whole pieces
// (IsPieceRun), so every text on a screen is a unit of sense written for its place: lines
// end where the screen's positions say, and rows that the screen wraps at column 80 are
// split where the wrap falls. The comments give each piece as block:start+length.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "text/code_page.h"

namespace tasto::intro_text {

using namespace text::literals;

// Block numbers run from 1 to this count while the arrays holding the blocks start at 0, hence the
// block - 1 wherever one is looked up. The count sizes the stored table in intro_text.cpp and
// bounds the loop in PrepareBlocks. A piece numbered 35 would index outside the stored table while
// it is being built, which a constant evaluation rejects, so a new block needs this number raised
// with it. A block without pieces would be stored with length 0 and unscramble to an empty string.
inline constexpr int kBlockCount = 34;
// The table uses this limit to the full: by the noted offsets blocks 1 to 33 each end at character
// 255, block 3 for example with 248 + 8 - 1, while block 34 stops at 181. One more character in a
// full block stops the compilation, so a piece there can grow only if another piece of the same
// block shrinks. This is also why words are cut between blocks: block 1 ends in "ćwiczeni", block
// 2 begins with "e i", and ScreenWelcome writes the two directly after one another.
inline constexpr std::size_t kMaxBlockLength = 255;

// A piece holds no position of its own. Its start is 1 plus the sizes of the earlier pieces of its
// block, so lengthening, shortening or inserting one moves those after it, and the PieceRef
// triples in the screens have to move along. An edit that keeps the length leaves the triples
// valid. Sizes count the bytes of the _mz text, one per letter: "Zażółć gęślą jaźń." has size 18,
// although its Polish letters take two bytes each in UTF-8.
struct Piece {
  int block;
  std::string_view text;
};

// Order within a block matters, since IsPieceRun and the builder of the stored blocks both add the
// pieces up as they come. Some texts count on the wrap at column 80: 1:24 starts at column 6, so
// 75 characters fill that row, the next 80 the second, and the last 77 with the "e i" of block 2
// the third. In block 5, SetFooterDigits overwrites characters by bare position, without a
// PieceRef, so the two footers must keep their layout: for page 2, position 39 becomes '8' and
// "11. 03." turns into "18. 03.".
inline constexpr Piece kPieces[] = {
    // Block 1
    {1, "♦"_mz},  // 1:1+1: the ornament; none of the codes at which a Polish Hercules card has its letters
    {1, "Witaj w Tastopisarzu! "_mz},  // 1:2+22
    {1,  // 1:24+232
     "Tastopisarz to program do nauki szybkiego, bezwzrokowego pisania na klawia-"
     "turze komputera.  Prowadzi ucznia krok po kroku, od pierwszych ćwiczeń na klawi-"
     "szach podstawowych aż po przepisywanie długich tekstów, ocenia każde ćwiczeni"_mz},
    // Block 2
    {2,  // 2:1+60
     "e i"
     "podpowiada uczniowi, nad czym jeszcze należy popracować. "_mz},
    {2,  // 2:61+195
     "Pisanie bezwzrokowe polega na tym, że każdy klawisz naciska zawsze ten sam "
     "palec, a oczy patrzą wyłącznie na tekst.  Taka umiejętność oszczędza czas, uwagę"
     "i nerwy, a zdobyć ją może każdy - wystar"_mz},
    // Block 3
    {3,  // 3:1+104
     "czy kilkanaście minut ćwiczeń dziennie i"
     "odrobina cierpliwości. Zanim jednak zaczniesz, obejrzyj krótki p"_mz},
    {3, "Naciśnij dowolny klawisz, aby rozpocząć pokaz."_mz},  // 3:105+46
    {3, "Tastopisarz - pokaz pisania na maszynie, z każdą stroną coraz szybciej"_mz},  // 3:151+70
    {3, "Esc  -  przerwanie programu"_mz},  // 3:221+27
    {3, "O SZYBKI"_mz},  // 3:248+8
    // Block 4
    {4, "M PISANIU"_mz},  // 4:1+9
    {4, "sześć listów"_mz},  // 4:10+12
    {4, "napisał: Tastopisarz"_mz},  // 4:22+20
    {4, "     Łódź, 1995 r."_mz},  // 4:42+18
    {4, "Drogi Przyjacielu!  Piszę do Ciebie bardzo powoli, litera"_mz},  // 4:60+57
    {4, "po literze, bo dopiero co zaczynam naukę pisania na maszynie."_mz},  // 4:117+61
    {4, "Każdego klawisza szukam wzrokiem, a palce wciąż mi się plączą."_mz},  // 4:178+62
    {4, "Ufam jednak, że "_mz},  // 4:240+16
    // Block 5
    {5, "to szybko minie."_mz},  // 5:1+16
    {5, "Spacja  -  krok dalej"_mz},  // 5:17+21
    {5, "11. 03. 95 r. "_mz},  // 5:38+14
    {5, "Numer: 701"_mz},  // 5:52+10
    {5, "Po kilku lekcjach idzie mi już o wiele lepiej. Palce"_mz},  // 5:62+52
    {5, "same znajdują klawisze podstawowe, coraz rzadziej muszę"_mz},  // 5:114+55
    {5, "zerkać na klawisze podczas pisania."_mz},  // 5:169+35
    {5, "Dziś przepisałem cały rozdział książki, a zgubiłem t"_mz},  // 5:204+52
    // Block 6
    {6, "ylko"_mz},  // 6:1+4
    {6, "jeden wiersz. Nauczyciel przypomina nam na każdej lekcji, że"_mz},  // 6:5+60
    {6, "liczą się tylko trzy zasady:"_mz},  // 6:65+28
    {6, "każdy palec ma swe klawisze i nie wyręcza innych,"_mz},  // 6:93+49
    {6, "oczy patrzą zawsze na tekst, nie na klawiaturę, a rytm"_mz},  // 6:142+54
    {6, "uderzeń ma być równy jak tykanie zegara."_mz},  // 6:196+40
    {6, "Z początku wydawało "_mz},  // 6:236+20
    // Block 7
    {7, "mi się to trudne."_mz},  // 7:1+17
    {7, "Teraz wiem, że warto. Na sprawdzianie przepisywaliśmy zdanie:"_mz},  // 7:18+61
    {7, "Zażółć gęślą jaźń."_mz},  // 7:79+18
    {7, "Są w nim wszystkie polskie litery, a ja napisałem"_mz},  // 7:97+49
    {7, "je bez jednego błędu, choć przy ostatnim słowie zawahałem się"_mz},  // 7:146+61
    {7, "i zanim nacisnąłem klawisze, musiałem policzyć do"_mz},  // 7:207+49
    // Block 8
    {8, " trzech:"_mz},  // 8:1+8
    {8, "raz, "_mz},  // 8:9+5
    {8, "dwa i "_mz},  // 8:14+6
    {8, "trzy - gotowe!"_mz},  // 8:20+14
    {8, "Jutro zaczynam ćwiczenia z cyframi."_mz},  // 8:34+35
    {8, "Minęły już dwa tygodnie. Piszę dwa razy szybciej niż na"_mz},  // 8:69+55
    {8, "początku i prawie się nie mylę. Wielkie litery, z klawiszem"_mz},  // 8:124+59
    {8, "Shift naciskanym drugą dłonią, przestały sprawiać kłopot,"_mz},  // 8:183+57
    {8, "a polskie znaki "_mz},  // 8:240+16
    // Block 9
    {9, "z prawym albo lewym Altem wychodzą mi same."_mz},  // 9:1+43
    {9, "Czuję się dumny."_mz},  // 9:44+16
    {9, "Przyjacielu, nie poznałbyś mnie! Przepisuję teraz już"_mz},  // 9:60+53
    {9, "całe strony i ani razu nie zerkam na klawiaturę. Moje ręce"_mz},  // 9:113+58
    {9, "wiedzą, gdzie jest każda litera, a ja myślę tylko o tym,"_mz},  // 9:171+56
    {9, "co piszę. Nauczyciel powiedzi"_mz},  // 9:227+29
    // Block 10
    {10, "ał nawet, że mój wynik to ocena"_mz},  // 10:1+31
    {10, "bardzo dobra i że niewiele brakuje mi do najlepszych. Tempo"_mz},  // 10:32+59
    {10, "rośnie z dnia na dzień, błędów prawie nie ma. Pisanie stało"_mz},  // 10:91+59
    {10, "się dla mnie równie łatwe jak mówienie."_mz},  // 10:150+39
    {10, "Dziś piszę szybciej, niż mógłbym pomyśleć, i nie"_mz},  // 10:189+48
    {10, "patrzę na klawiatur"_mz},  // 10:237+19
    // Block 11
    {11, "ę. To wszystko zasługa krótkich lekcji"_mz},  // 11:1+38
    {11, "i odrobiny uporu. Ty też nauczysz się tego wkrótce, jeśli"_mz},  // 11:39+57
    {11, "zechcesz."_mz},  // 11:96+9
    {11, "Pozdrawiam Cię bardzo serdecznie i oczekuję Twego listu!"_mz},  // 11:105+56
    {11, "Twój przyjaciel - szybki maszynista!"_mz},  // 11:161+36
    {11, "Jeszcze niedawno szybkie pisanie było potrzebne tylko sekre"_mz},  // 11:197+59
    // Block 12
    {12, "tarkom"_mz},  // 12:1+6
    {12, "i maszynistkom. Dziś przyda się każdemu."_mz},  // 12:7+40
    {12, "Komputer stał się już narzędziem pracy urzędnika, inżyniera, lekarza"_mz},  // 12:47+68
    {12, "i ucznia, a każdy z nich codziennie pisze listy, sprawozdania, wypracowania"_mz},  // 12:115+75
    {12, "lub programy. Kto pisze dwoma palcami, traci wiele czasu."_mz},  // 12:190+57
    {12, "Pisanie b"_mz},  // 12:247+9
    // Block 13
    {13, "ezwzrokowe pozwala skupić się na treści tekstu, a nie na"_mz},  // 13:1+56
    {13, "mozolnym szukaniu liter: ręce pracują same, a oczy śledzą tekst i ekran."_mz},  // 13:57+72
    {13, "Zmęczenie jest przy tym mniejsze."_mz},  // 13:129+33
    {13, "Wprawny maszynista pisze kilkaset znaków na minutę, parę razy szybciej"_mz},  // 13:162+70
    {13, "niż ten, kto szuka każde"_mz},  // 13:232+24
    // Block 14
    {14, "j litery oczami, i popełnia przy tym znacznie mniej "_mz},  // 14:1+52
    {14, "błędów, gdyż widzi je natychmiast na ekranie."_mz},  // 14:53+45
    {14, "Nauka wymaga jednak systematyczności. Lepiej ćwiczyć krótko, ale co dzień,"_mz},  // 14:98+74
    {14, "niż długo i rzadko: palce zapamiętują ruchy tylko wtedy, gdy powtarza się je"_mz},  // 14:172+76
    {14, "naprawdę"_mz},  // 14:248+8
    // Block 15
    {15, " często."_mz},  // 15:1+8
    {15, "Tastopisarz prowadzi przez naukę krok po kroku. Lekcje uczą kolejnych "_mz},  // 15:9+70
    {15, "klawiszy; program sprawdza każde naciśnięcie, mierzy tempo, a na koniec      "_mz},  // 15:79+77
    {15, "wystawia ocenę jak w szkole, od niedostatecznej do celującej."_mz},  // 15:156+61
    {15, " PISANIE BEZWZROKOWE, CZYLI JAK TO DZIA"_mz},  // 15:217+39
    // Block 16
    {16, "ŁA? "_mz},  // 16:1+4
    {16, "Zasada: "_mz},  // 16:5+8
    {16, "Każdy palec ma swój klawisz"_mz},  // 16:13+27
    {16, ". Oznacza to, że dany klawisz naciska"_mz},  // 16:40+37
    {16, "zawsze ten sam palec. Palce obu rąk spoczywają na klawiszach wyjściowych:"_mz},  // 16:77+73
    {16, "lewa ręka na A S D F, prawa na J K L ; (kciuki nad spacją). Z tego "_mz},  // 16:150+67
    {16, "położenia każdy palec sięga do klawiszy"_mz},  // 16:217+39
    // Block 17
    {17, " swej strefy, w górę i w dół, i zaraz "_mz},  // 17:1+38
    {17, "wraca na miejsce. Klawisze F i J mają drobne wypukłości, dzięki którym dłonie"_mz},  // 17:39+77
    {17, "znajdują właściwe położenie bez patrzenia. Wielkie litery pisze się z klawiszem"_mz},  // 17:116+79
    {17, "Shift naciskanym małym palcem drugiej ręki, a polskie litery "_mz},  // 17:195+61
    // Block 18
    {18, "- z Altem."_mz},  // 18:1+10
    {18, "Program pilnuje tej zasady w każdym swoim ćwiczeniu."_mz},  // 18:11+52
    {18, "Najważniejsze jest, aby od początku nie patrzeć na klawiaturę. Na "_mz},  // 18:63+66
    {18, "ekranie jest rysunek klawiatury; program zapala na nim klawisz, który należy"_mz},  // 18:129+76
    {18, "nacisnąć, a także Shift i Alt, jeśli trzeba ich uży"_mz},  // 18:205+51
    // Block 19
    {19, "ć. Gdy naciśniesz zły "_mz},  // 19:1+22
    {19, "klawisz, usłyszysz krótki dźwięk, a błędny klawisz błyśnie innym kolorem."_mz},  // 19:23+73
    {19, "Wzrok pozostaje zatem na ekranie, a palce same uczą się trafiać w klawisze. "_mz},  // 19:96+76
    {19, "Z czasem podpowiedzi znikają: na trzecim poziomie pisze się już bez nich,"_mz},  // 19:172+73
    {19, "wyłącznie z"_mz},  // 19:245+11
    // Block 20
    {20, " pamięci: słowa, zdania oraz całe akapity z plików lekcji. "_mz},  // 20:1+59
    {20, "Tak właśnie pracuje każda maszynistka."_mz},  // 20:60+38
    {20, "Naciśnij Enter, jeżeli chcesz poznać więcej szczegółów tej metody,"_mz},  // 20:98+66
    {20, "lub spację, gdy chcesz pójść dalej."_mz},  // 20:164+35
    {20, "Esc  -  wyjście z programu, "_mz},  // 20:199+28
    {20, " Enter  -  więcej szczegółów,"_mz},  // 20:227+29
    // Block 21
    {21, "  Spacja  -  dalej"_mz},  // 21:1+18
    {21, "Palce pracują w stałych strefach. Lewy mały palec obsługuje klawisze 1 Q "_mz},  // 21:19+73
    {21, "A Z i lewy Shift, prawy - klawisze od 0 P ; w prawo."_mz},  // 21:92+52
    {21, "Oba palce serdeczne naciskają 2 W S X oraz 9 O L i kropkę, a środkowe "_mz},  // 21:144+70
    {21, "3 E D C oraz 8 I K i przecinek. Najwięcej "_mz},  // 21:214+42
    // Block 22
    {22, "pracy mają palce wskazujące, gdyż  "_mz},  // 22:1+35
    {22, "każdy ma dwie kolumny: lewy 4 R F V i 5 T G B oraz 6, prawy Y H N i 7 U J M."_mz},  // 22:36+76
    {22, "Kciuki naciskają spację, a Alt - ten przy kciuku drugiej ręki. Po ruchu   "_mz},  // 22:112+74
    {22, "palec zawsze wraca na swoje miejsce, czyli na klawisze: "_mz},  // 22:186+56
    {22, "A S D F  -  J "_mz},  // 22:242+14
    // Block 23
    {23, "K L ;"_mz},  // 23:1+5
    {23, "Lekcje uczą tych stref po kolei.    "_mz},  // 23:6+36
    {23, "Najpierw opanujesz klawisze podstawowe, następnie górny i dolny rząd, "_mz},  // 23:42+70
    {23, "znaki przestankowe, Enter, cyfry, Backspace, a potem wielkie i polskie litery."_mz},  // 23:112+78
    {23, "- Siedź prosto, stopy oprzyj o podłogę, ramiona opuść swobodnie;  "_mz},  // 23:190+66
    // Block 24
    {24, "      "_mz},  // 24:1+6
    {24, "     nadgarstki nie powinny leżeć na klawiaturze ani na stole.           "_mz},  // 24:7+73
    {24, "- Uderzaj w klawisze lekko, krótko, samymi opuszkami palców, równym rytmem; "_mz},  // 24:80+76
    {24, "     tempo przyjdzie samo, a zbyt szybkie pisanie na początku utrwala błędy.  "_mz},  // 24:156+78
    {24, "- Nie patrz na klawiat"_mz},  // 24:234+22
    // Block 25
    {25, "urę, nawet jeżeli się pomylisz. "_mz},  // 25:1+32
    {25, "Uwagi o metodzie i programie chętnie przyjmie:"_mz},  // 25:33+46
    {25, "Program napisano z myślą o uczniach i nauczycielach."_mz},  // 25:79+52
    {25, "O KURSIE"_mz},  // 25:131+8
    {25, "Kurs składa się z trzydziestu pięciu lekcji, podzielonych na trzy poziomy."_mz},  // 25:139+74
    {25, "Poziom I to lekcje od 1 do 21: każda wprowa"_mz},  // 25:213+43
    // Block 26
    {26, "dza nowe klawisze, zaś jej ćwiczenie"_mz},  // 26:1+36
    {26, "to naciskanie klawiszy zapalanych na rysunku klawiatury, bez tekstu na ekranie."_mz},  // 26:37+79
    {26, "Poziom II (lekcje od 22 do 30) pokazuje już tekst do przepisania oraz uczy "_mz},  // 26:116+75
    {26, "pisania wielkich liter, innych znaków z Shiftem i polskich liter,"_mz},  // 26:191+65
    // Block 27
    {27, " a wciąż"_mz},  // 27:1+8
    {27, "podpowiada klawisze. Poziom III (lekcje od 31 do 35) to pisanie bez     "_mz},  // 27:9+72
    {27, "podpowiedzi. "_mz},  // 27:81+13
    {27, "Każda lekcja zaczyna się od objaśnienia. "_mz},  // 27:94+41
    {27, "Po każdym ćwiczeniu program podaje jego wynik: liczbę znaków i błędów,"_mz},  // 27:135+70
    {27, "precyzję w procentach, tempo w słowach na minutę i "_mz},  // 27:205+51
    // Block 28
    {28, "ocenę według skali "_mz},  // 28:1+19
    {28, "szkolnej wraz z krótkim komentarzem. Potem możesz powtórzyć lekcję albo "_mz},  // 28:20+72
    {28, "wrócić do menu. Lekcje 32, 33, 34 i 35 biorą swoje teksty z plików, które "_mz},  // 28:92+74
    {28, "można zmieniać: to pliki tekstowe (Mazovia) w folderze programu,        "_mz},  // 28:166+72
    {28, "więc nauczyciel mo"_mz},  // 28:238+18
    // Block 29
    {29, "że przygotować w nich własne słowa, zdania i akapity"_mz},  // 29:1+52
    {29, "dla swoich uczniów, dobrane do ich wieku. "_mz},  // 29:53+42
    {29, "Naciśnij Enter, by poznać zasady ocen i ustawień."_mz},  // 29:95+49
    {29, "Ocena ćwiczenia zależy od tempa i od liczby błędów: im mniej pomyłek i im"_mz},  // 29:144+73
    {29, "szybciej piszesz, tym wyższy stopień sk"_mz},  // 29:217+39
    // Block 30
    {30, "ali. "_mz},  // 30:1+5
    {30, " Skala ocen ma sześć stopni:  "_mz},  // 30:6+30
    {30, "      niedostateczna, mierna,           "_mz},  // 30:36+40
    {30, "      dostateczna, dobra, "_mz},  // 30:76+26
    {30, "bardzo dobra,      "_mz},  // 30:102+19
    {30, "celująca.               "_mz},  // 30:121+24
    {30, "Celującą dostaje się tylko bez błędów. "_mz},  // 30:145+39
    {30, "Nie zniechęcaj się słabą oceną na początku: każde powtórzenie lekcji to "_mz},  // 30:184+72
    // Block 31
    {31, "nowa"_mz},  // 31:1+4
    {31, "szansa; wynik poprawia się z każdym dniem regularnych, krótkich ćwiczeń. "_mz},  // 31:5+73
    {31, "Ustawienia programu zmienisz w menu \"Konfiguracja\": dźwięki, "_mz},  // 31:78+61
    {31, "kolory wszystkich elementów ekranu i sposób pokazywania polskich liter. "_mz},  // 31:139+72
    {31, "Trafiają do TAST.CFG."_mz},  // 31:211+21
    {31, "Program przygotował i z "_mz},  // 31:232+24
    // Block 32
    {32, "przyjemnością poleca Ci:         "_mz},  // 32:1+33
    {32, "Dziękuję za obejrzenie pokazu do końca!"_mz},  // 32:34+39
    {32, "Czas na pierwszą lekcję. Do pracy!"_mz},  // 32:73+34
    {32, "Zacznij od początku i nie omijaj lekcji,"_mz},  // 32:107+40
    {32, "nawet łatwych: każda uczy czegoś, czego wymagają następne.               "_mz},  // 32:147+73
    {32, "Ćwicz codziennie po kilkanaście minu"_mz},  // 32:220+36
    // Block 33
    {33, "t, zawsze bez pośpiechu. "_mz},  // 33:1+25
    {33, "Wróć do lekcji, której ocena Cię nie zadowala, i powtarzaj ją do skutku,   "_mz},  // 33:26+75
    {33, "aż będzie przynajmniej dobra.             "_mz},  // 33:101+42
    {33, "Życzę powodzenia!"_mz},  // 33:143+17
    {33, "Każdą uwagę o programie przyjmę"_mz},  // 33:160+31
    {33, "z dużą wdzięcznością. "_mz},  // 33:191+22
    {33, "Autor pokazu:"_mz},  // 33:213+13
    {33, "a także programu:"_mz},  // 33:226+17
    {33, "Tastopisarz 1"_mz},  // 33:243+13
    // Block 34
    {34, ".0 to wolne oprogramowanie, objęte licencją GNU GPL.   "_mz},  // 34:1+55
    {34, "Program wolno kopiować, zmieniać i przekazywać dalej.     "_mz},  // 34:56+58
    {34, " Spacja  -  przejście do menu głównego"_mz},  // 34:114+38
    {34, "Łódź, marzec"_mz},  // 34:152+12
    {34, " "_mz},  // 34:164+1
    {34, "r."_mz},  // 34:165+2
    {34, "okaz programu. "_mz},  // 34:167+15
};

// Whether characters start .. start + length - 1 (counted from 1) of the block begin at the
// start of one piece and end at the end of one.
constexpr bool IsPieceRun(int block, std::size_t start, std::size_t length) {
  // Two separate flags, because a run may span several pieces and then meets its start and its end
  // in different passes. For (16, 5, 72) the start matches at the piece of 8 characters, and the
  // end only after those of 27 and 37 have been added, at 77. ScreenMethod shows that whole run as
  // text and its middle piece, (16, 13, 27), alone as a heading. A block number that no piece
  // carries leaves both flags false.
  bool starts = false, ends = false;
  // Holds the number of the first character of the block's next piece, counted from 1, so a start
  // of 0 never matches. After the last piece it stands one past the end of the block, which is 256
  // for a full one and would not fit in a byte.
  std::size_t position = 1;
  // Goes through the whole table for each reference, without an early exit. For the screens this
  // costs only compile time: the PieceRef constructor is consteval, and a false result there
  // reaches a throw, which a constant evaluation does not allow, so the build stops.
  for (const Piece& piece : kPieces) {
    // Pieces of other blocks must not move the position, which counts within one block. So (5, 1,
    // 16) still matches at position 1, although the pieces of blocks 1 to 4 come before it in the
    // table.
    if (piece.block != block) continue;
    // Tested before the size is added, while the position is still that of this piece's first
    // character. With (34, 56, 58) the first piece is compared at 1 and adds 55, and the second
    // then matches at 56.
    if (position == start) starts = true;
    position += piece.text.size();
    // Tested after the addition: the position is now one past this piece, just as start + length
    // is one past the run, so neither needs a - 1. For (34, 56, 58) both are 114. Runs may
    // overlap: (34, 152, 13) and (34, 164, 3) share the single space at 164, and ScreenClosing
    // writes "95" between them, which gives "Łódź, marzec 95 r.".
    if (position == start + length) ends = true;
  }
  // Without the length test an empty range could pass: for (5, 17, 0) the first piece ends with
  // the position at 17, setting ends, and the second starts there, setting starts. The result
  // speaks of boundaries only, not of wording. Exchanging two neighbouring pieces of equal size
  // would still give true, so after such a change the screens have to be compared with the table
  // by hand.
  return length > 0 && starts && ends;
}

// The stored (scrambled) form of a block, and the plain text it unscrambles to.
std::string_view StoredBlock(int block);
// The block number must lie in 1 .. kBlockCount, because it is used directly as the index block -
// 1. The string is built anew on each call, belongs to the caller and is as long as the stored
// form. PrepareBlocks calls this once per block when the presentation starts, passes the result
// through ConvertText for the Polish mode and keeps that copy; the screens and SetFooterDigits
// work on the copy, so the stored form stays unchanged.
std::string UnscrambleBlock(int block);

}  // namespace tasto::intro_text
