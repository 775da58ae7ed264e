<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>waybook</name>
    <message>
        <source>%1 %2</source>
        <extracomment>An object of a file without a name: its kind and number (&quot;placemark 5&quot;).</extracomment>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot;</source>
        <extracomment>An object of a file: its kind and name (&quot;placemark &quot;Name&quot;&quot;).</extracomment>
        <translation>%1 «%2»</translation>
    </message>
    <message>
        <source>1 character has no Windows-1251 form and was stored without its marks</source>
        <translation>1 символ отсутствует в Windows-1251 и сохранён без диакритических знаков</translation>
    </message>
    <message numerus="yes">
        <source>%n characters have no Windows-1251 form and were stored without their marks</source>
        <translation>
            <numerusform>%n символ отсутствует в Windows-1251 и сохранён без диакритических знаков</numerusform>
            <numerusform>%n символа отсутствуют в Windows-1251 и сохранены без диакритических знаков</numerusform>
            <numerusform>%n символов отсутствуют в Windows-1251 и сохранены без диакритических знаков</numerusform>
        </translation>
    </message>
    <message>
        <source>1 character has no Windows-1251 form and became &quot;?&quot;</source>
        <translation>1 символ отсутствует в Windows-1251 и заменён на «?»</translation>
    </message>
    <message numerus="yes">
        <source>%n characters have no Windows-1251 form and became &quot;?&quot;</source>
        <translation>
            <numerusform>%n символ отсутствует в Windows-1251 и заменён на «?»</numerusform>
            <numerusform>%n символа отсутствуют в Windows-1251 и заменены на «?»</numerusform>
            <numerusform>%n символов отсутствуют в Windows-1251 и заменены на «?»</numerusform>
        </translation>
    </message>
    <message>
        <source>longitude outside -180..180</source>
        <translation>долгота вне диапазона -180..180</translation>
    </message>
    <message>
        <source>latitude outside -90..90</source>
        <translation>широта вне диапазона -90..90</translation>
    </message>
    <message>
        <source>waybook: the project folder &apos;%1&apos; does not exist or is not a folder
</source>
        <translation>waybook: папка проекта «%1» не существует или не является папкой
</translation>
    </message>
    <message>
        <source>Warning: a window left unsaved changes of this project in &apos;%1&apos;; open the project in the window to restore or discard them
</source>
        <translation>Предупреждение: в «%1» остались несохранённые изменения этого проекта из окна; откройте проект в окне, чтобы восстановить или отбросить их
</translation>
    </message>
    <message>
        <source>Application Error: %1
</source>
        <translation>Ошибка приложения: %1
</translation>
    </message>
    <message>
        <source>waybook: no display found; the batch switches run without one: -exportKMZ, -exportWPT, -exportMP, -exportGPX (see waybook --help)
</source>
        <translation>waybook: дисплей не найден; без него работают пакетные ключи -exportKMZ, -exportWPT, -exportMP, -exportGPX (см. waybook --help)
</translation>
    </message>
    <message>
        <source>%1: the record to undo is gone (id %2)</source>
        <translation>%1: отменяемой записи больше нет (id %2)</translation>
    </message>
    <message>
        <source>Key of the category; marks refer to it by this number</source>
        <translation>Ключ категории; метки ссылаются на категорию по этому номеру</translation>
    </message>
    <message>
        <source>Name of the category</source>
        <translation>Название категории</translation>
    </message>
    <message>
        <source>The category is visible: exports of the visible categories take its marks</source>
        <translation>Категория видима: экспорт видимых категорий включает её метки</translation>
    </message>
    <message>
        <source>Scale value of the category for the viewer</source>
        <translation>Масштаб категории для программы просмотра</translation>
    </message>
    <message>
        <source>Second scale value of the category for the viewer</source>
        <translation>Второй масштаб категории для программы просмотра</translation>
    </message>
    <message>
        <source>Key of the mark; renumbered by &quot;Reindex&quot;</source>
        <translation>Ключ метки; перенумеровывается командой «Перенумеровать»</translation>
    </message>
    <message>
        <source>Name of the mark (label, placemark or waypoint name)</source>
        <translation>Название метки (подпись, имя метки или путевой точки)</translation>
    </message>
    <message>
        <source>Description of the mark</source>
        <translation>Описание метки</translation>
    </message>
    <message>
        <source>First scale value of the mark for the viewer; the grid sorts by it, then by name</source>
        <translation>Первый масштаб метки для программы просмотра; таблица сортируется по нему, затем по названию</translation>
    </message>
    <message>
        <source>Second scale value of the mark for the viewer</source>
        <translation>Второй масштаб метки для программы просмотра</translation>
    </message>
    <message>
        <source>The mark&apos;s points</source>
        <translation>Точки метки</translation>
    </message>
    <message>
        <source>West bound of the mark&apos;s points</source>
        <translation>Западная граница точек метки</translation>
    </message>
    <message>
        <source>North bound of the mark&apos;s points</source>
        <translation>Северная граница точек метки</translation>
    </message>
    <message>
        <source>East bound of the mark&apos;s points</source>
        <translation>Восточная граница точек метки</translation>
    </message>
    <message>
        <source>South bound of the mark&apos;s points</source>
        <translation>Южная граница точек метки</translation>
    </message>
    <message>
        <source>Line colour of the mark (outline of an area)</source>
        <translation>Цвет линии метки (контура области)</translation>
    </message>
    <message>
        <source>Fill colour of an area</source>
        <translation>Цвет заливки области</translation>
    </message>
    <message>
        <source>The mark is shown; the Polish-format export writes only marks shown</source>
        <translation>Метка показывается; экспорт в польский формат записывает только показываемые метки</translation>
    </message>
    <message>
        <source>File name of the mark&apos;s icon in the folder MarksIcons, extension included</source>
        <translation>Имя файла значка метки в папке MarksIcons, с расширением</translation>
    </message>
    <message>
        <source>Key of the mark&apos;s category</source>
        <translation>Ключ категории метки</translation>
    </message>
    <message>
        <source>Category of the mark (search results)</source>
        <translation>Категория метки (результаты поиска)</translation>
    </message>
    <message>
        <source>unknown option &apos;%1&apos;</source>
        <translation>неизвестный ключ «%1»</translation>
    </message>
    <message>
        <source>-import needs at least one file</source>
        <translation>после -import нужно указать хотя бы один файл</translation>
    </message>
    <message>
        <source>Usage: waybook [DIR]
       waybook -exportKMZ|-exportWPT|-exportMP|-exportGPX [-project DIR]
       waybook -import FILE... [-category NAME] [-skip-duplicates] [-project DIR]

  DIR                open the project in DIR (a folder holding Categorymarks.sml
                     and marks.sml) in the window
  -exportKMZ         write the visible categories&apos; marks to waybook.kmz
  -exportWPT         write them to waybook.wpt (OziExplorer waypoints)
  -exportMP          write them to waybook.mp (Polish-format map source)
  -exportGPX         write them to waybook.gpx (GPX 1.1)
  -import FILE... [-category NAME] [-skip-duplicates] [-project DIR]
                     add the marks of KML, KMZ, GPX and waypoint files to the category
                     NAME (created when missing; else the first category) and save
  -skip-duplicates   after -import: leave out the marks the category holds already
                     (the same name in any letter case, the same kind of shape and
                     every point within 10 m)
  -project DIR       after an export switch or -import: the tables come from DIR
                     instead of the program&apos;s folder; files are written in the
                     working folder
  --help             show this text
  --version          show the version
</source>
        <translation>Использование: waybook [ПАПКА]
       waybook -exportKMZ|-exportWPT|-exportMP|-exportGPX [-project ПАПКА]
       waybook -import ФАЙЛ... [-category ИМЯ] [-skip-duplicates] [-project ПАПКА]

  ПАПКА              открыть в окне проект из ПАПКИ (папки с Categorymarks.sml
                     и marks.sml)
  -exportKMZ         записать метки видимых категорий в waybook.kmz
  -exportWPT         записать их в waybook.wpt (путевые точки OziExplorer)
  -exportMP          записать их в waybook.mp (исходный текст карты в польском формате)
  -exportGPX         записать их в waybook.gpx (GPX 1.1)
  -import ФАЙЛ... [-category ИМЯ] [-skip-duplicates] [-project ПАПКА]
                     добавить метки из файлов KML, KMZ, GPX и путевых точек в категорию
                     ИМЯ (создаётся, если её нет; иначе в первую категорию) и сохранить
  -skip-duplicates   после -import: пропустить метки, которые уже есть в категории
                     (то же название в любом регистре, тот же вид фигуры и
                     все точки в пределах 10 м)
  -project ПАПКА     после ключа экспорта или -import: таблицы берутся из ПАПКИ
                     вместо папки программы; файлы записываются в
                     рабочую папку
  --help             показать эту справку
  --version          показать версию
</translation>
    </message>
</context>
<context>
    <name>waybook::DataGrid</name>
    <message>
        <source>Delete all selected records?</source>
        <translation>Удалить все выделенные записи?</translation>
    </message>
    <message>
        <source>Delete record?</source>
        <translation>Удалить запись?</translation>
    </message>
</context>
<context>
    <name>waybook::EditCommands</name>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Правка</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Отменить</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Повторить</translation>
    </message>
    <message>
        <source>Undo %1</source>
        <comment>the step&apos;s name follows</comment>
        <translation>Отменить: %1</translation>
    </message>
    <message>
        <source>Redo %1</source>
        <comment>the step&apos;s name follows</comment>
        <translation>Повторить: %1</translation>
    </message>
</context>
<context>
    <name>waybook::EditHistory</name>
    <message>
        <source>move of 1 mark to &quot;%1&quot;</source>
        <translation>перенос 1 метки в «%1»</translation>
    </message>
    <message numerus="yes">
        <source>move of %n marks to &quot;%1&quot;</source>
        <translation>
            <numerusform>перенос %n метки в «%1»</numerusform>
            <numerusform>перенос %n меток в «%1»</numerusform>
            <numerusform>перенос %n меток в «%1»</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>edit of %n records</source>
        <translation>
            <numerusform>изменение %n записи</numerusform>
            <numerusform>изменение %n записей</numerusform>
            <numerusform>изменение %n записей</numerusform>
        </translation>
    </message>
    <message>
        <source>insert of %1</source>
        <translation>вставка %1</translation>
    </message>
    <message>
        <source>delete of %1</source>
        <translation>удаление %1</translation>
    </message>
    <message>
        <source>edit of %1</source>
        <translation>изменение %1</translation>
    </message>
    <message>
        <source>insert of category %1</source>
        <translation>вставка категории %1</translation>
    </message>
    <message>
        <source>delete of category %1</source>
        <translation>удаление категории %1</translation>
    </message>
    <message>
        <source>edit of category %1</source>
        <translation>изменение категории %1</translation>
    </message>
    <message numerus="yes">
        <source>insert of %n marks</source>
        <translation>
            <numerusform>вставка %n метки</numerusform>
            <numerusform>вставка %n меток</numerusform>
            <numerusform>вставка %n меток</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>delete of %n marks</source>
        <translation>
            <numerusform>удаление %n метки</numerusform>
            <numerusform>удаление %n меток</numerusform>
            <numerusform>удаление %n меток</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>edit of %n marks</source>
        <translation>
            <numerusform>изменение %n метки</numerusform>
            <numerusform>изменение %n меток</numerusform>
            <numerusform>изменение %n меток</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>insert of %n categories</source>
        <translation>
            <numerusform>вставка %n категории</numerusform>
            <numerusform>вставка %n категорий</numerusform>
            <numerusform>вставка %n категорий</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>delete of %n categories</source>
        <translation>
            <numerusform>удаление %n категории</numerusform>
            <numerusform>удаление %n категорий</numerusform>
            <numerusform>удаление %n категорий</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>edit of %n categories</source>
        <translation>
            <numerusform>изменение %n категории</numerusform>
            <numerusform>изменение %n категорий</numerusform>
            <numerusform>изменение %n категорий</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>waybook::UnsavedState</name>
    <message>
        <source>1 unsaved change</source>
        <translation>1 несохранённое изменение</translation>
    </message>
    <message numerus="yes">
        <source>%n unsaved changes</source>
        <translation>
            <numerusform>%n несохранённое изменение</numerusform>
            <numerusform>%n несохранённых изменения</numerusform>
            <numerusform>%n несохранённых изменений</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Saved %n marks in %1 s</source>
        <translation>
            <numerusform>Сохранена %n метка за %1 с</numerusform>
            <numerusform>Сохранено %n метки за %1 с</numerusform>
            <numerusform>Сохранено %n меток за %1 с</numerusform>
        </translation>
    </message>
</context>
</TS>
