<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en">
<context>
    <name>Game</name>
    <message>
        <source>Board</source>
        <translation>Поле</translation>
    </message>
    <message>
        <source>Set points lays out a board.</source>
        <translation>Команда «Задать точки» раскладывает поле.</translation>
    </message>
    <message>
        <source>Row %1, column %2</source>
        <translation>Строка %1, столбец %2</translation>
    </message>
    <message>
        <source>Not started, generation %1</source>
        <translation>Игра не начата, поколение %1</translation>
    </message>
    <message>
        <source>Running, generation %1</source>
        <translation>Игра идёт, поколение %1</translation>
    </message>
    <message>
        <source>Paused, generation %1</source>
        <translation>Пауза, поколение %1</translation>
    </message>
    <message>
        <source>%1 to %2</source>
        <translation>с %1 по %2</translation>
    </message>
    <message>
        <source>Row %1, all dead</source>
        <translation>Строка %1, живых нет</translation>
    </message>
    <message>
        <source>Row %1, one alive: column %2</source>
        <translation>Строка %1, живая одна: столбец %2</translation>
    </message>
    <message>
        <source>Row %1, %2 alive: columns %3</source>
        <translation>Строка %1, живых %2: столбцы %3</translation>
    </message>
    <message>
        <source>Laid out from %1: no cell alive</source>
        <translation>Поле разложено из %1: живых клеток нет</translation>
    </message>
    <message>
        <source>Laid out from %1: one cell alive</source>
        <translation>Поле разложено из %1: живая клетка одна</translation>
    </message>
    <message>
        <source>Laid out from %1: %2 cells alive</source>
        <translation>Поле разложено из %1: живых клеток %2</translation>
    </message>
    <message>
        <source>The board is empty.</source>
        <translation>Поле пусто.</translation>
    </message>
    <message>
        <source>No board yet. Set points lays one out.</source>
        <translation>Нет поля. Раскладывает «Задать точки».</translation>
    </message>
    <message>
        <source>No live cell.</source>
        <translation>Живых клеток нет.</translation>
    </message>
    <message>
        <source>This is the only live cell.</source>
        <translation>Это единственная живая клетка.</translation>
    </message>
    <message>
        <source>none alive</source>
        <translation>живых нет</translation>
    </message>
    <message>
        <source>one alive</source>
        <translation>живая одна</translation>
    </message>
    <message>
        <source>%1 alive</source>
        <translation>живых %1</translation>
    </message>
    <message>
        <source>%1: alive</source>
        <translation>%1: жива</translation>
    </message>
    <message>
        <source>%1: dead</source>
        <translation>%1: мертва</translation>
    </message>
    <message>
        <source>Changing</source>
        <translation>Меняется</translation>
    </message>
    <message>
        <source>Settled: alive</source>
        <translation>Замерла: жива</translation>
    </message>
    <message>
        <source>Settled: dead</source>
        <translation>Замерла: мертва</translation>
    </message>
    <message>
        <source>alive</source>
        <translation>жива</translation>
    </message>
    <message>
        <source>dead</source>
        <translation>мертва</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Life</source>
        <translation>Жизнь</translation>
    </message>
    <message>
        <source>Generation:</source>
        <translation>Поколение:</translation>
    </message>
    <message>
        <source>Start game</source>
        <translation>Начать игру</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Пауза</translation>
    </message>
    <message>
        <source>Continue life</source>
        <translation>Продолжить жизнь</translation>
    </message>
    <message>
        <source>Set points</source>
        <translation>Задать точки</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройка</translation>
    </message>
    <message>
        <source>Exit game</source>
        <translation>Выход из игры</translation>
    </message>
    <message>
        <source>Conway&apos;s Game of Life on a board of 32 columns and 25 rows whose opposite edges are joined; the menu bar lays out a board and starts the game. On the board the arrows move, Space toggles a cell, G says the state and the generation, R the row, N goes to the next live cell.</source>
        <translation>Игра Конвея «Жизнь» на поле из 32 столбцов и 25 строк, противоположные края которого сомкнуты; меню раскладывает поле и начинает игру. На поле стрелки ходят, пробел меняет клетку, П говорит состояние и поколение, К — строку, Т ведёт к следующей живой клетке.</translation>
    </message>
</context>
</TS>
