#pragma once

#include <string_view>

// What the cell under the keyboard cursor tells of its own accord as the generations change it,
// paced as speech is. A screen reader says every change it hears of and queues what it cannot
// say yet (Orca 43 over speech-dispatcher never cuts an utterance short, and drops nothing until a
// key is pressed), and a voice at its default rate needs about a second for "not checked" and the
// pause after it, while a generation comes every half second: told of every change, the voice
// fell a minute behind in two minutes. So a change is told at once only where the voice has had
// time to say what it was told before; changes that come faster are merged into one word, that
// the cell is changing, said once; and when it stops, that it settled and how. What is said is
// true when it is said: a cell that keeps changing never sounds still, nor a still one changing.
class CellNewsPace {
public:
    enum class News {
        None,      // nothing to tell
        NewState,  // the cell's new state (a screen reader says it as it says Space's toggle)
        Changing,  // the cell is changing faster than it can be told
        Settled,   // the cell that was changing has stopped; its state with it
    };

    // Generations the voice is given for what it was told before the cell tells more: after the
    // listener's own key or command, after a new state ("not checked", 0.7 s in espeak-ng at its
    // default rate, and 0.35 s before the next), and after the longer news ("notification
    // Changing.", 1.4 s; "notification Settled: alive.", 1.9 s), at 500 ms a generation.
    static constexpr int kAfterKey = 3;
    static constexpr int kAfterNewState = 3;
    static constexpr int kAfterNews = 5;

    // The listener was just told of the cell as it is: the cursor came to it, or a key or a
    // command was answered; the voice says that answer first, for `quiet` generations.
    void Heard(bool alive, int quiet = kAfterKey);
    // One generation: whether the cell changed, and whether it lives now. What to tell of it now.
    News Generation(bool changed, bool alive);

private:
    News Tell(News news, bool alive, int quiet);
    void Reset(bool alive, int quiet);

    bool heard_alive_ = false;   // the state the listener last heard of
    int quiet_ = kAfterKey;      // generations to give the voice after the last telling
    int since_told_ = 0;         // generations since then
    int changes_ = 0;            // changes of the cell since then
    int since_change_ = 0;       // generations since the cell last changed
    bool changing_ = false;      // "changing" was told, and the cell has not settled since
};

// How long a voice takes for an answer to a key or a command, so that the cell's own news wait
// for it: espeak-ng at its default rate says about 12 characters a second in English and in
// Russian ("Row 1, column 3 check box checked.", 34 characters, 2.4 s; "Строка 4, живая одна:
// столбец 2.", 32, 2.7 s), with 0.35 s between utterances. The answer holds the screen reader's
// echo of the key, and its own words: a notification's name, a cell's role and state.
class SpokenAnswer {
public:
    // Orca's words around the program's: "notification." before news, "check box not checked"
    // after a cell's name, the key's name first.
    static constexpr int kNewsWords = 13;
    static constexpr int kCellWords = 22;
    static constexpr int kKeyEcho = 7;

    // A text the voice says, in this many utterances.
    void Add(std::string_view text, int extra_characters, int utterances);
    // Generations the answer so far takes to say, at 500 ms each; at least CellNewsPace::kAfterKey.
    int Generations() const;
    void Clear() { characters_ = kKeyEcho, utterances_ = 1; }

private:
    int characters_ = kKeyEcho;
    int utterances_ = 1;
};
