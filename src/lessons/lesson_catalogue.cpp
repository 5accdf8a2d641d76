/*
 * Builds the 35 lesson definitions once, during static initialization, and afterwards only hands
 * them out by lesson number. The drill sets are plain strings joined from pieces, in which
 * repeating a character is the way to give it more weight. Two tables of equal length, one with
 * the run settings and one with the explanations, are matched by index alone and merged into
 * kLessons. The order of definitions matters: each set must stand above the sets, tables and
 * results that read it, because namespace-scope objects of one source file are initialized from
 * top to bottom.
 */
#include "lessons/lesson_catalogue.h"

#include <initializer_list>

#include "text/code_page.h"

namespace tasto {

using namespace text::literals;

namespace {

// Code 13, the value RunExercise expects for Enter; a "\n" would be code 10. It is a one-character
// string rather than a char so that it can stand as a piece in Cat.
constexpr std::string_view kEnter = "\r";
// Code 8, here a character to be typed like a letter. It belongs only in sets for modes 1 and 2:
// in TextWithoutHints the key steps back, so a text could not ask for it as a character.
constexpr std::string_view kBackspace = "\b";
constexpr std::string_view kQuote = "\"";

// Joins the pieces byte by byte in the given order and drops no duplicates, because the number of
// copies is the weight. Lesson 15, for example, joins the 33 characters of kLevelOneBase with
// eight pairs of brackets: of 49 characters each bracket holds 8, about one draw in six. The
// pieces are views, so a nested Cat or Times result may be passed directly: the temporary string
// lives until the whole expression has been evaluated.
std::string Cat(std::initializer_list<std::string_view> pieces) {
  std::string out;
  for (std::string_view piece : pieces) out += piece;
  return out;
}

// Repeats the whole piece, so the weight of each character in it grows by n; zero or a negative n
// gives an empty string. In lesson 14 the piece is an apostrophe and Enter, and seven copies add
// 14 characters to the 31 learned before, so the two new keys take 14 of 45 draws, nearly a third.
std::string Times(int n, std::string_view piece) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

// The sets that several lessons build on.
const std::string kLevelOneBase = Cat({"asdf jkl;eiruwoqptyghc,vmx.z/bn'", kEnter});
// The 106 characters that lessons 22 to 25 start from. Each small letter and the space stand three
// times, comma, full stop, Enter and Backspace twice, digits and the other signs once. Lessons 23
// and 24 add 7 copies of 15 shifted characters, 105 in all, so about half of their draws need
// Shift. Changing the length here shifts that balance in those lessons too.
const std::string kS22 = Cat({"1234567890-=qwertyuiop[]asdfghjkl;'zxcvbnm,./ ", kEnter, kBackspace,
                              "qwertyuiopasdfghjklzxcvbnmqwertyuiopasdfghjklzxcvbnm  ,.", kEnter,
                              kBackspace});
// The 91 characters of the course typed without Alt, once each, space included. Enter and
// Backspace are left out on purpose of its use in lesson 31, where Backspace corrects instead of
// being typed and the lines get their Enter separately; kAllWithLineKeys adds both for the lessons
// that drill them.
const std::string kAll = Cat({"1234567890-=qwertyuiop[]asdfghjkl;'zxcvbnm,./!@#$%^&*()_+QWERTYUIOP{}ASDFGHJKL:",
                              kQuote, "ZXCVBNM<>? "});
// 26 small letters and the comma, 27 characters. Added to a set, one copy raises the weight of
// ordinary letters over digits and signs, which otherwise would be drawn just as often.
constexpr std::string_view kLetters = "qwertyuiopasdfghjklzxcvbnm,";
// Nine letters in nine bytes: the _mz literal gives Mazovia text, a single-byte code page. Without
// the suffix each letter would be two bytes in UTF-8, and a drill that draws single characters
// from the set could pick half a letter. Lesson 28 takes 11 copies, 99 of its 184 characters.
constexpr std::string_view kPolishSmall = "ęóąśłżźćń"_mz;
// Kept apart from the small letters because the weights differ: lesson 29 takes 12 copies, 108 of
// its 210 characters, while lessons 30 and 31 take a single copy.
constexpr std::string_view kPolishCapital = "ĘÓĄŚŁŻŹĆŃ"_mz;
// 151 characters: small letters, comma, Backspace and Enter stand three times, the rest once.
// Lesson 27 uses it as it is; lesson 30 appends 36 Polish letters, the small ones three times and
// the capitals once.
const std::string kAllWithLineKeys = Cat({kAll, kBackspace, kEnter, kLetters, kBackspace, kEnter, kLetters,
                                          kBackspace, kEnter});

// The set DrillCharactersFor gives for lesson 31 when Polish letters are not shown as plain ones.
// It is the set of the catalogue row, 91 + 4 * 27 = 199 characters, with 9 capitals and 45 small
// Polish letters added, 253 in all. The row for lesson 31 repeats the common part by itself, so a
// change to the weights has to be made in both places.
const std::string kLesson31Polish =
    Cat({kAll, kPolishCapital, Times(4, kLetters), Times(5, kPolishSmall)});

// One line of kCatalogue, filled by position, so a new field has to be added at the end with a
// default or be given in each row. Rows that end before materialFile get an empty name, which is
// right for texts that are drawn or taken from TAST.L35. A characterCount of 0 means that the text
// itself sets the length of the run.
struct CatalogueRow {
  std::string_view topic;
  ExerciseMode mode;
  std::uint16_t characterCount;
  LessonText text;
  std::string drillCharacters;
  std::string_view materialFile = {};
};

constexpr ExerciseMode M1 = ExerciseMode::KeyboardOnly;
constexpr ExerciseMode M2 = ExerciseMode::TextWithHints;
// Sets for this mode must hold no Backspace, as the key takes back the previous character here.
// Lesson 31 gives its count as 40: two lines of 19 drawn characters and an Enter each.
constexpr ExerciseMode M3 = ExerciseMode::TextWithoutHints;
// The row of this mode carries neither a set nor a file name: the run receives the number of a
// paragraph instead of the text.
constexpr ExerciseMode M4 = ExerciseMode::LongText;
// Used for lessons 1 to 30. Lesson 31 also draws from its set but has a kind of its own, because
// its text is built as two lines.
constexpr LessonText Drill = LessonText::kDrill;

// Lessons 1-21: level I, lessons 22-30: level II, lessons 31-35: level III.
const std::array<CatalogueRow, kLessonCount> kCatalogue = {{
    // Topic                                                                                Mode Count Text                     Drill characters
    {"Temat: Nauka operowania klawiszami: A S D F Space"_mz,                                 M1, 20, Drill, "asdf "},
    {"Temat: Nauka operowania klawiszami: A S D F Space J K L ;"_mz,                         M1, 25, Drill, "asdf jkl;asdf jkl;jkl;"},
    {"Temat: Poznajemy klawisze: »E«, »I«"_mz,                                               M1, 30, Drill, "asdf jkl;eiei"},
    {"Temat: Poznajemy klawisze: »R«, »U«"_mz,                                               M1, 30, Drill, "asdf jkl;eiruru"},
    {"Temat: Poznajemy klawisze: »W«, »O«"_mz,                                               M1, 30, Drill, "asdf jkl;eiruwowowo"},
    {"Temat: Poznajemy klawisze: »Q«, »P«"_mz,                                               M1, 30, Drill, "asdf jkl;eiruwoqpqpqp"},
    {"Temat: Poznajemy klawisze: »T«, »Y«"_mz,                                               M1, 30, Drill, "asdf jkl;eiruwoqptytytyty"},
    {"Temat: Poznajemy klawisze: »G«, »H«"_mz,                                               M1, 30, Drill, "asdf jkl;eiruwoqptyghghghgh"},
    {"Temat: Poznajemy klawisze: »C«, »,<«"_mz,                                              M1, 30, Drill, "asdf jkl;eiruwoqptyghc,c,c,c,c,"},
    {"Temat: Poznajemy klawisze: »V«, »M«"_mz,                                               M1, 30, Drill, "asdf jkl;eiruwoqptyghc,vmvmvmvmvm"},
    {"Temat: Poznajemy klawisze: »X«, ».>«"_mz,                                              M1, 30, Drill, "asdf jkl;eiruwoqptyghc,vmx.x.x.x.x.x."},
    {"Temat: Poznajemy klawisze: »Z«, »/?«"_mz,                                              M1, 30, Drill, "asdf jkl;eiruwoqptyghc,vmx.z/z/z/z/z/z/"},
    {"Temat: Poznajemy klawisze: »B«, »N«"_mz,                                               M1, 30, Drill, "asdf jkl;eiruwoqptyghc,vmx.z/bnbnbnbnbnbnbn"},
    {"Temat: Poznajemy klawisze: »'\"«, »Enter«"_mz,                                         M1, 35, Drill, Cat({"asdf jkl;eiruwoqptyghc,vmx.z/bn", Times(7, Cat({"'", kEnter}))})},
    {"Temat: Poznajemy klawisze: »[{«, »]}«"_mz,                                             M1, 40, Drill, Cat({kLevelOneBase, "[][][][][][][][]"})},
    {"Temat: Poznajemy klawisze: »3#«, »8*«"_mz,                                             M1, 40, Drill, Cat({kLevelOneBase, "[]3838383838383838"})},
    {"Temat: Poznajemy klawisze: »4$«, »7&«"_mz,                                             M1, 40, Drill, Cat({kLevelOneBase, "[]38474747474747474747"})},
    {"Temat: Poznajemy klawisze: »1!«, »2@«, »9(«, »0)«"_mz,                                 M1, 40, Drill, Cat({kLevelOneBase, "[]38472910291029102910291029102910"})},
    {"Temat: Poznajemy klawisze: »5%«, »-_«"_mz,                                             M1, 40, Drill, Cat({kLevelOneBase, "[]384729105-5-5-5-5-5-5-5-5-5-"})},
    {"Temat: Poznajemy klawisze: »6^«, »=+«"_mz,                                             M1, 40, Drill, Cat({kLevelOneBase, "[]384729105-6=6=6=6=6=6=6=6=6=6=6="})},
    {"Temat: Poznajemy klawisz »Backspace«"_mz,                                              M1, 40, Drill, Cat({kLevelOneBase, "[]384729105-6=", Times(15, kBackspace)})},
    {"Temat: Próbujemy nie korzystać z podpowiedzi na rysunku klawiatury"_mz,                M2, 40, Drill, kS22},
    {"Temat: Obsługa kombinacji: prawy »Shift« + litera"_mz,                                 M2, 40, Drill, Cat({kS22, Times(7, "QWERTASDFGZXCVB")})},
    {"Temat: Obsługa kombinacji: lewy »Shift« + litera"_mz,                                  M2, 40, Drill, Cat({kS22, Times(7, "YUIOPHJKL:NM<>?")})},
    {"Temat: Obsługa kombinacji: »Shift« + litera"_mz,                                       M2, 40, Drill, Cat({kS22, Times(3, "QWERTYUIOPASDFGHJKL:ZXCVBNM<>?")})},
    {"Temat: Uzyskiwanie pozostałych znaków"_mz,                                             M2, 40, Drill, Cat({"1234567890-=qwertyuiop[]asdfghjkl;'zxcvbnm,./ QWERTYUIOPASDFGHJKL:ZXCVBNM<>?", kEnter, kBackspace, "wertyuiopasdfghjklzxcvbnmqwertyuiopasdfghjklzxcvbnm  ,.", kEnter, kBackspace, Times(8, Cat({"!@#$%^&*()_+{}", kQuote}))})},
    {"Temat: Piszemy używając wszystkich znaków"_mz,                                         M2, 40, Drill, kAllWithLineKeys},
    {"Temat: Uczymy się pisać polskie małe litery"_mz,                                       M2, 40, Drill, Cat({"qwertyuiopasdfghjklzxcvbnm,QWERTYUIOPASDFGHJKLZXCVBNM ", kBackspace, kEnter, kLetters, kBackspace, kEnter, Times(11, kPolishSmall)})},
    {"Temat: Uczymy się pisać polskie duże litery"_mz,                                       M2, 40, Drill, Cat({"qwertyuiopasdfghjklzxcvbnm,QWERTYUIOPASDFGHJKLZXCVBNM ", kPolishSmall, kBackspace, kEnter, kLetters, kPolishSmall, kBackspace, kEnter, Times(12, kPolishCapital)})},
    {"Temat: Piszemy używając wszystkich znaków z polskimi literami włącznie"_mz,            M2, 40, Drill, Cat({kAllWithLineKeys, kPolishSmall, kPolishCapital, kPolishSmall, kPolishSmall})},
    {"Temat: Piszemy nie korzystając z podpowiedzi na rysunku klawiatury"_mz,                M3, 40, LessonText::kTwoLineDrill, Cat({kAll, Times(4, kLetters)})},
    {"Temat: Piszemy krótkie wyrazy"_mz,                                                     M3,  0, LessonText::kMaterialLines, "", "TAST.L32"},
    {"Temat: Piszemy dłuższe wyrazy"_mz,                                                     M3,  0, LessonText::kMaterialLines, "", "TAST.L33"},
    {"Temat: Piszemy całe zdania"_mz,                                                        M3,  0, LessonText::kMaterialLines, "", "TAST.L34"},
    {"Temat: Piszemy długi tekst, nie korzystając nawet z rysunku klawiatury"_mz,            M4,  0, LessonText::kParagraph, ""},
}};

// Key names stand between » (175) and « (174).
const std::array<std::array<std::string_view, 3>, kLessonCount> kExplanations = {{
    // 1
    {{
        "Połóż lewą rękę na klawiaturze, w ten sposób, aby najmniejszy palec spoczywał"
        "na klawiszu oznaczonym literą A, serdeczny - S, środkowy - D, wskazujący - F,   "
        "a kciuk na podłużnym klawiszu znajdującym się na samym dole klawiatury, który   "_mz,
        "nazywa się Space. Podczas nauki nie odrywaj palców od klawiszy, patrz tylko na  "
        "ekran i nawet nie zerkaj na swoją własną klawiaturę. Na ekranie będą podświet-  "
        "lane wymienione wyżej klawisze (20 razy), na co Ty będziesz reagował naciskaniem"_mz,
        "odpowiednich klawiszy na Twojej klawiaturze.                                    "
        "   Kiedy będziesz gotowy, naciśnij dowolny klawisz w celu rozpoczęcia nauki."_mz,
    }},
    // 2
    {{
        "Lewą rękę połóż na klawiaturze tak jak w poprzedniej lekcji. Palec wskazujący"
        "prawej ręki połóż na klawiszu »J«, środkowy na »K«, serdeczny na »L«, a         "
        "najmniejszy na klawiszu »;« (ze średnikiem i dwukropkiem).                      "_mz,
        "   Powtarzaj tę lekcję tak długo, aż będziesz pisał bez błędów i bez wahania.   "
        "Klawisze, na których leżą teraz Twoje palce, to klawisze bazowe; na rysunku     "
        "klawiatury są one obrysowane."_mz,
        ""_mz,
    }},
    // 3
    {{
        "Obie ręce trzymaj zawsze na klawiszach bazowych. Klawisz »E« naciskaj palcem "
        "środkowym lewej ręki, a klawisz »I« palcem środkowym prawej ręki. Pozostałe     "
        "palce nie odrywają się wtedy od swoich klawiszy."_mz,
        ""_mz,
        ""_mz,
    }},
    // 4
    {{
        "Klawisze poznane dotychczas naciskaj tak, jak się ich nauczyłeś. Klawisz »R« "
        "naciskaj palcem wskazującym lewej ręki, a klawisz »U« palcem wskazującym prawej "
        "ręki. Po każdym naciśnięciu palec wraca na swój klawisz bazowy."_mz,
        ""_mz,
        ""_mz,
    }},
    // 5
    {{
        "Klawisz »W« naciskaj palcem serdecznym lewej ręki, a klawisz »O« palcem      "
        "serdecznym prawej ręki. Palce, które w danej chwili nie pracują, pozostają na   "
        "swoich klawiszach bazowych."_mz,
        ""_mz,
        ""_mz,
    }},
    // 6
    {{
        "Klawisz »Q« naciskaj najmniejszym palcem lewej ręki, a klawisz »P«           "
        "najmniejszym palcem prawej ręki. Pamiętaj, aby pozostałe palce nie odrywały się "
        "od klawiszy bazowych."_mz,
        ""_mz,
        ""_mz,
    }},
    // 7
    {{
        "Klawisz »T« naciskaj palcem wskazującym lewej ręki, który obsługuje teraz    "
        "klawisze »F«, »R« i »T«. Klawisz »Y« naciskaj palcem wskazującym prawej ręki,   "
        "który obsługuje teraz klawisze »J«, »U« i »Y«."_mz,
        ""_mz,
        ""_mz,
    }},
    // 8
    {{
        "Klawisz »G« naciskaj palcem wskazującym lewej ręki (obsługuje on teraz       "
        "klawisze »F«, »R«, »T« i »G«), a klawisz »H« palcem wskazującym prawej ręki     "
        "(klawisze »J«, »U«, »Y« i »H«)."_mz,
        ""_mz,
        ""_mz,
    }},
    // 9
    {{
        "Klawisz »C« naciskaj palcem środkowym lewej ręki (klawisze »D«, »E« i »C«), a"
        "klawisz z przecinkiem »,<« palcem środkowym prawej ręki (klawisze »I«, »K« i    "
        "»,<«)."_mz,
        ""_mz,
        ""_mz,
    }},
    // 10
    {{
        "Klawisz »V« naciskaj palcem wskazującym lewej ręki, który obsługuje teraz    "
        "pięć klawiszy: »F«, »R«, »T«, »G« i »V«. Klawisz »M« naciskaj palcem wskazującym"
        "prawej ręki, który również obsługuje pięć klawiszy: »J«, »U«, »Y«, »H« i »M«."_mz,
        ""_mz,
        ""_mz,
    }},
    // 11
    {{
        "Klawisz »X« naciskaj palcem serdecznym lewej ręki (klawisze »S«, »W« i »X«), "
        "a klawisz z kropką ».>« palcem serdecznym prawej ręki (klawisze »L«, »O« i      "
        "».>«)."_mz,
        ""_mz,
        ""_mz,
    }},
    // 12
    {{
        "Klawisz »Z« naciskaj najmniejszym palcem lewej ręki (klawisze »A«, »Q« i     "
        "»Z«), a klawisz z ukośnikiem »/?« najmniejszym palcem prawej ręki (klawisze »;«,"
        "»P« i »/?«)."_mz,
        ""_mz,
        ""_mz,
    }},
    // 13
    {{
        "Klawisz »B« naciskaj palcem wskazującym lewej ręki, który obsługuje teraz    "
        "sześć klawiszy: »F«, »R«, »T«, »G«, »V« i »B«. Klawisz »N« naciskaj palcem      "
        "wskazującym prawej ręki, który obsługuje teraz sześć klawiszy: »J«, »U«, »Y«,   "_mz,
        "»H«, »M« i »N«."_mz,
        ""_mz,
    }},
    // 14
    {{
        "Klawisz z apostrofem »'\"« i klawisz »Enter« naciskaj najmniejszym palcem     "
        "prawej ręki. Palec ten obsługuje teraz pięć klawiszy: »;«, »P«, »/?«, »'\"« i    "
        "»Enter«. Po każdym naciśnięciu wracaj tym palcem na klawisz »;«."_mz,
        ""_mz,
        ""_mz,
    }},
    // 15
    {{
        "Klawisze z nawiasami »[{« i »]}« naciskaj najmniejszym palcem prawej ręki,   "
        "który obsługuje teraz siedem klawiszy. Sięgając do nich, nie odrywaj pozostałych"
        "palców od klawiszy bazowych."_mz,
        ""_mz,
        ""_mz,
    }},
    // 16
    {{
        "Klawisz »3#« naciskaj palcem środkowym lewej ręki, a klawisz »8*« palcem     "
        "środkowym prawej ręki. Klawisze z cyframi leżą daleko od klawiszy bazowych, więc"
        "po każdym naciśnięciu wracaj tym palcem na klawisz bazowy."_mz,
        ""_mz,
        ""_mz,
    }},
    // 17
    {{
        "Klawisz »4$« naciskaj palcem wskazującym lewej ręki, a klawisz »7&« palcem   "
        "wskazującym prawej ręki. Pozostałe palce niech spokojnie leżą na klawiszach     "
        "bazowych."_mz,
        ""_mz,
        ""_mz,
    }},
    // 18
    {{
        "W tej lekcji poznasz od razu cztery klawisze. Klawisz »1!« naciskaj          "
        "najmniejszym palcem lewej ręki, »2@« palcem serdecznym lewej ręki, »9(« palcem  "
        "serdecznym prawej ręki, a »0)« najmniejszym palcem prawej ręki."_mz,
        ""_mz,
        ""_mz,
    }},
    // 19
    {{
        "Klawisz »5%« naciskaj palcem wskazującym lewej ręki, a klawisz z minusem »-_«"
        "najmniejszym palcem prawej ręki."_mz,
        ""_mz,
        ""_mz,
    }},
    // 20
    {{
        "Klawisz »6^« naciskaj palcem wskazującym lewej ręki, a klawisz ze znakiem    "
        "równości »=+« najmniejszym palcem prawej ręki."_mz,
        ""_mz,
        ""_mz,
    }},
    // 21
    {{
        "To ostatnia lekcja poziomu I. Poznasz w niej klawisz »Backspace«, który na   "
        "rysunku klawiatury jest oznaczony literami BS, a na wielu klawiaturach także    "
        "strzałką w lewo. Naciskaj go najmniejszym palcem prawej ręki. Pozostałe palce   "_mz,
        "odnajdują swoje klawisze po omacku, bez patrzenia na klawiaturę."_mz,
        ""_mz,
    }},
    // 22
    {{
        "Zaczynasz poziom II. Nie ma w nim nowych klawiszy, ale w dolnej części ekranu"
        "zobaczysz znaki, które masz napisać. Klawisze są nadal podświetlane, staraj się "
        "jednak coraz rzadziej zerkać na rysunek klawiatury.                             "_mz,
        "   Strzałka w lewo oznacza klawisz »Backspace«, a trójkąt skierowany w lewo     "
        "oznacza klawisz »Enter«."_mz,
        ""_mz,
    }},
    // 23
    {{
        "Wielkie litery piszemy z klawiszem »Shift«. W tej lekcji używasz tylko       "
        "prawego klawisza »Shift«: naciśnij go najmniejszym palcem prawej ręki i,        "
        "trzymając go, naciśnij literę palcem lewej ręki. Potem puść oba klawisze i wróć "_mz,
        "palcami na klawisze bazowe."_mz,
        ""_mz,
    }},
    // 24
    {{
        "Teraz poznasz lewy klawisz »Shift«, który naciskasz najmniejszym palcem lewej"
        "ręki, gdy znak leży pod prawą ręką. Z klawiszem »Shift« piszesz też znaki       "
        "umieszczone w górnej połowie klawiszy, na przykład »:« czy »?«."_mz,
        ""_mz,
        ""_mz,
    }},
    // 25
    {{
        "W tej lekcji używasz obu klawiszy »Shift«, tak jak w dwóch poprzednich       "
        "lekcjach: litery lewej ręki piszesz z prawym klawiszem »Shift«, a litery prawej "
        "ręki z lewym."_mz,
        ""_mz,
        ""_mz,
    }},
    // 26
    {{
        "Poznasz teraz pozostałe znaki: te nad cyframi, podkreślenie »_«, plus »+«,   "
        "nawiasy klamrowe »{« i »}« oraz cudzysłów »\"«. Każdy z nich piszesz z klawiszem "
        "»Shift« naciskanym palcem innej ręki niż ta, która naciska klawisz ze znakiem."_mz,
        ""_mz,
        ""_mz,
    }},
    // 27
    {{
        "W tej lekcji nie ma nic nowego. Ćwiczysz pisanie wszystkimi poznanymi dotąd  "
        "znakami. Pisz spokojnie i dokładnie, a prędkość przyjdzie sama."_mz,
        ""_mz,
        ""_mz,
    }},
    // 28
    {{
        "                                                                             "
        "   Polskie litery uzyskujemy przez naciśnięcie kombinacji klawiszy: »Alt« + od- "
        "powiednia litera. »Alt« naciskamy kciukiem. Obowiązuje następująca zasada: jeże-"_mz,
        "li klawisz z odpowiednią literą naciskamy palcem jednej ręki, to »Alt« naciskamy"
        "palcem drugiej. Oto lista klawiszy do kombinacji z klawiszem »Alt«:             "
        "   ą  »Alt« + »A«,               ł  »Alt« + »L«,               ś  »Alt« + »S«,  "_mz,
        "   ć  »Alt« + »C«,               ń  »Alt« + »N«,               ź  »Alt« + »X«,  "
        "   ę  »Alt« + »E«,               ó  »Alt« + »O«,               ż  »Alt« + »Z«."_mz,
    }},
    // 29
    {{
        "Polskie wielkie litery uzyskujesz tak jak małe, dodając klawisz »Shift«.     "
        "Naciskasz go najmniejszym palcem tej ręki, której kciuk trzyma »Alt«.           "
        "   Na przykład literę Ą piszesz tak: prawym kciukiem naciskasz »Alt«,           "_mz,
        "najmniejszym palcem prawej ręki naciskasz »Shift«, a najmniejszym palcem lewej  "
        "ręki naciskasz »A«."_mz,
        ""_mz,
    }},
    // 30
    {{
        "To ostatnia lekcja poziomu II. Piszesz w niej wszystkimi znakami, łącznie z  "
        "polskimi literami. Pamiętaj o zasadzie: klawisze »Shift« i »Alt« naciskasz      "
        "palcami innej ręki niż ta, która naciska klawisz ze znakiem."_mz,
        ""_mz,
        ""_mz,
    }},
    // 31
    {{
        "Zaczynasz poziom III. Na rysunku klawiatury nie ma już podpowiedzi, a w      "
        "tekście nie zobaczysz znaków oznaczających klawisze »Backspace« i »Enter«. Każdą"
        "linię tekstu kończysz klawiszem »Enter«.                                        "_mz,
        "   Jeżeli napiszesz zły znak, możesz go cofnąć klawiszem »Backspace« i napisać  "
        "jeszcze raz."_mz,
        ""_mz,
    }},
    // 32
    {{
        "Piszesz teraz krótkie wyrazy. Jeżeli dotąd zdobywałeś oceny co najmniej      "
        "dobre, to najgorsze masz już za sobą. Zobaczysz, że znane wyrazy pisze się      "
        "łatwiej niż przypadkowe litery."_mz,
        ""_mz,
        ""_mz,
    }},
    // 33
    {{
        "Teraz czekają Cię dłuższe i trudniejsze wyrazy. Nie spiesz się: najpierw     "
        "dokładność, potem prędkość."_mz,
        ""_mz,
        ""_mz,
    }},
    // 34
    {{
        "Piszesz teraz całe zdania. Postaraj się zdobyć najwyższą ocenę już za        "
        "pierwszym razem."_mz,
        ""_mz,
        ""_mz,
    }},
    // 35
    {{
        "To ostatnia lekcja. Napiszesz długi tekst, tym razem nawet bez rysunku       "
        "klawiatury. Rozluźnij ręce, połóż palce na klawiszach bazowych i pisz."_mz,
        ""_mz,
        ""_mz,
    }},
}};

// Joins row i of kCatalogue with entry i of kExplanations as lesson i + 1. Nothing but position
// ties the two, so a lesson inserted or moved in one table must be moved in the other as well. The
// compiler rejects surplus rows but not a shortage: the last entries would then be empty, with a
// mode of 0 that is no ExerciseMode, and lessons after the gap would show their neighbour's data.
std::array<LessonDefinition, kLessonCount> BuildLessons() {
  std::array<LessonDefinition, kLessonCount> lessons;
  for (int i = 0; i < kLessonCount; ++i) {
    const CatalogueRow& row = kCatalogue[i];
    // The values follow the field order of LessonDefinition, not that of CatalogueRow, where the
    // mode comes before the count. Exchanging those two would not compile, but topic and
    // materialFile are both string views and could be swapped unnoticed. The drill set is copied
    // as a string; topic and explanation are copied as views, without their characters.
    lessons[i] = {row.topic, kExplanations[i], row.drillCharacters, row.characterCount,
                  row.mode, row.text, row.materialFile};
  }
  return lessons;
}

// Has to stay below both tables, since BuildLessons reads them while this object is being
// initialized. For the same reason Lesson must not be called from the initializer of a global in
// another source file, which may run before this one.
const std::array<LessonDefinition, kLessonCount> kLessons = BuildLessons();

}  // namespace

// Lesson 1 is at index 0. A number outside 1..35 ends in std::out_of_range from at(): 36 gives
// index 35, just past the end, and 0 gives -1, which the cast turns into a huge index. The
// reference stays valid until the program ends, so callers need no copy.
const LessonDefinition& Lesson(int number) { return kLessons.at(static_cast<std::size_t>(number - 1)); }

// The way to get a drill set when the Polish mode matters; reading drillCharacters of lesson 31
// directly gives the set without Polish letters whatever the mode. Lessons 28 to 30 keep their
// Polish letters in each mode, and lessons 32 to 35 give an empty view because their text comes
// from a file. A bad number throws as in Lesson.
std::string_view DrillCharactersFor(int number, PolishMode mode) {
  if (number == 31 && mode != PolishMode::kPlainLetters) return kLesson31Polish;
  // The view points into the string held by kLessons, which outlives the call only because Lesson
  // returns a reference; with a returned copy it would dangle.
  return Lesson(number).drillCharacters;
}

}  // namespace tasto
