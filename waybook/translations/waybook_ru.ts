<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU">
<context>
    <name>EditorDialogs</name>
    <message>
        <source>Have changes...</source>
        <translation>Есть изменения...</translation>
    </message>
    <message>
        <source>Save Changes?</source>
        <translation>Сохранить изменения?</translation>
    </message>
    <message>
        <source>Confirm</source>
        <translation>Подтверждение</translation>
    </message>
    <message>
        <source>The version on disk goes to the backup files.</source>
        <translation>Версия на диске будет перенесена в резервные копии.</translation>
    </message>
    <message>
        <source>Overwrite</source>
        <translation>Перезаписать</translation>
    </message>
    <message>
        <source>Select Main Directory</source>
        <translation>Выбор основной папки</translation>
    </message>
    <message>
        <source>Import</source>
        <translation>Импорт</translation>
    </message>
    <message>
        <source>Marks files (*.kml *.kmz *.gpx *.wpt);;All Files (*)</source>
        <translation>Файлы меток (*.kml *.kmz *.gpx *.wpt);;Все файлы (*)</translation>
    </message>
    <message>
        <source>Skip marks that are already there</source>
        <translation>Пропускать уже имеющиеся метки</translation>
    </message>
    <message>
        <source>Leave out a mark when the category holds one of the same name (in any letter case), the same kind of shape and every point within 10 m</source>
        <translation>Не добавлять метку, если в категории уже есть метка с тем же названием (в любом регистре), той же фигурой и всеми точками в пределах 10 м</translation>
    </message>
    <message>
        <source>Unsaved changes from %1 were found for this project.</source>
        <translation>Для этого проекта найдены несохранённые изменения от %1.</translation>
    </message>
    <message>
        <source>Restore</source>
        <translation>Восстановить</translation>
    </message>
    <message>
        <source>Discard</source>
        <translation>Отбросить</translation>
    </message>
    <message>
        <source>Into the &amp;current category</source>
        <translation>В &amp;текущую категорию</translation>
    </message>
    <message>
        <source>Into a &amp;new category named after each file</source>
        <translation>В &amp;новую категорию по имени каждого файла</translation>
    </message>
</context>
<context>
    <name>WorkProgress</name>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Отмена...</translation>
    </message>
</context>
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
    <message>
        <source>Cannot compress data: zlib error (%1)</source>
        <translation>Не удаётся сжать данные: ошибка zlib (%1)</translation>
    </message>
    <message>
        <source>Not enough memory to compress %1 bytes</source>
        <translation>Недостаточно памяти для сжатия %1 байт</translation>
    </message>
    <message>
        <source>Cannot write file &apos;%1&apos;: %2</source>
        <translation>Не удаётся записать файл «%1»: %2</translation>
    </message>
    <message>
        <source>The icon &quot;%1&quot; is not packed into &apos;%2&apos;: %3</source>
        <translation>Значок «%1» не упакован в «%2»: %3</translation>
    </message>
    <message>
        <source>its name does not end with &quot;.png&quot;</source>
        <translation>его имя не оканчивается на «.png»</translation>
    </message>
    <message>
        <source>Cannot read file %1</source>
        <translation>Не удаётся прочитать файл %1</translation>
    </message>
    <message>
        <source>the file &apos;%1&apos; is not a PNG image</source>
        <translation>файл «%1» не является изображением PNG</translation>
    </message>
    <message>
        <source>The mark &quot;%1&quot; is left out: its point (%2) is not a longitude and latitude within -180..180, -90..90</source>
        <translation>Метка «%1» пропущена: её точка (%2) не является долготой и широтой в пределах -180..180, -90..90</translation>
    </message>
    <message>
        <source>the point lat=&quot;%1&quot; lon=&quot;%2&quot; is not a pair of numbers</source>
        <translation>точка lat=&quot;%1&quot; lon=&quot;%2&quot; не является парой чисел</translation>
    </message>
    <message>
        <source>no points</source>
        <translation>нет точек</translation>
    </message>
    <message>
        <source>%1; skipped</source>
        <translation>%1; пропущено</translation>
    </message>
    <message>
        <source>waypoint</source>
        <translation>путевая точка</translation>
    </message>
    <message>
        <source>route</source>
        <translation>маршрут</translation>
    </message>
    <message>
        <source>track</source>
        <translation>трек</translation>
    </message>
    <message>
        <source>no track segment; skipped</source>
        <translation>нет сегментов трека; пропущено</translation>
    </message>
    <message>
        <source> segment %1</source>
        <translation> (сегмент %1)</translation>
    </message>
    <message>
        <source>%1: not a GPX document</source>
        <translation>%1: это не документ GPX</translation>
    </message>
    <message>
        <source>the scaled image cannot be written (%1)</source>
        <translation>не удаётся записать уменьшенное изображение (%1)</translation>
    </message>
    <message>
        <source>%1: files of this kind cannot be imported (.kml, .kmz, .gpx or .wpt)</source>
        <translation>%1: файлы такого типа не импортируются (только .kml, .kmz, .gpx и .wpt)</translation>
    </message>
    <message>
        <source>coordinate &quot;%1&quot; has no latitude</source>
        <translation>в координате «%1» нет широты</translation>
    </message>
    <message>
        <source>coordinate &quot;%1&quot; is not a number</source>
        <translation>координата «%1» не является числом</translation>
    </message>
    <message>
        <source>coordinate &quot;%1&quot;: %2</source>
        <translation>координата «%1»: %2</translation>
    </message>
    <message>
        <source>empty geometry</source>
        <translation>пустая геометрия</translation>
    </message>
    <message>
        <source>placemark</source>
        <translation>метка</translation>
    </message>
    <message>
        <source>the geometry %1 is not supported; skipped</source>
        <translation>геометрия %1 не поддерживается; пропущено</translation>
    </message>
    <message>
        <source>no geometry; skipped</source>
        <translation>нет геометрии; пропущено</translation>
    </message>
    <message>
        <source> part %1</source>
        <translation> (часть %1)</translation>
    </message>
    <message>
        <source>inner boundaries of a polygon are dropped</source>
        <translation>внутренние границы многоугольника отброшены</translation>
    </message>
    <message>
        <source>%1: not a KML document</source>
        <translation>%1: это не документ KML</translation>
    </message>
    <message>
        <source>the icon name &quot;%1&quot; is longer than %2 characters; marks get no icon for it</source>
        <translation>имя значка «%1» длиннее %2 символов; метки остаются без этого значка</translation>
    </message>
    <message>
        <source>%1: not a KMZ archive (%2)</source>
        <translation>%1: это не архив KMZ (%2)</translation>
    </message>
    <message>
        <source>%1: the entry &quot;%2&quot; cannot be read (%3)</source>
        <translation>%1: не удаётся прочитать элемент «%2» (%3)</translation>
    </message>
    <message>
        <source>%1: the entry &quot;%2&quot; would take the archive over the limit of %3 uncompressed; nothing is imported</source>
        <translation>%1: с элементом «%2» архив превысил бы предел в %3 в распакованном виде; ничего не импортировано</translation>
    </message>
    <message>
        <source>%1 GB</source>
        <translation>%1 ГБ</translation>
    </message>
    <message>
        <source>%1 MB</source>
        <translation>%1 МБ</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 байт</translation>
    </message>
    <message>
        <source>the icon &quot;%1&quot; is not a PNG file; not copied</source>
        <translation>значок «%1» не является файлом PNG; не скопирован</translation>
    </message>
    <message>
        <source>the icon &quot;%1&quot; is a symbolic link; not copied, its marks get no icon</source>
        <translation>значок «%1» — символическая ссылка; не скопирован, его метки остаются без значка</translation>
    </message>
    <message>
        <source>the icon &quot;%1...&quot; has a NUL byte in its name; not read</source>
        <translation>в имени значка «%1...» есть байт NUL; не прочитан</translation>
    </message>
    <message>
        <source>the icon &quot;%1&quot; lies outside the archive; not read</source>
        <translation>значок «%1» находится вне архива; не прочитан</translation>
    </message>
    <message>
        <source>the icon &quot;%1&quot; cannot be loaded (%2); not copied, its marks get no icon</source>
        <translation>не удаётся загрузить значок «%1» (%2); не скопирован, его метки остаются без значка</translation>
    </message>
    <message>
        <source>the entry &quot;%1&quot; has an unsafe name; not read</source>
        <translation>у элемента «%1» небезопасное имя; не прочитан</translation>
    </message>
    <message>
        <source>%1: the archive holds no KML document</source>
        <translation>%1: в архиве нет документа KML</translation>
    </message>
    <message>
        <source>%1: the field &apos;%2&apos; cannot hold imported values</source>
        <translation>%1: поле «%2» не может хранить импортированные значения</translation>
    </message>
    <message>
        <source>%1: %2 is no category id</source>
        <translation>%1: %2 не является идентификатором категории</translation>
    </message>
    <message>
        <source>%1: too many marks</source>
        <translation>%1: слишком много меток</translation>
    </message>
    <message>
        <source>%1: the automatic ids would run out</source>
        <translation>%1: не хватит автоматических идентификаторов</translation>
    </message>
    <message>
        <source>%1: the field &apos;picname&apos; is too narrow for icon names</source>
        <translation>%1: поле «picname» слишком узко для имён значков</translation>
    </message>
    <message>
        <source>1 mark name is longer than %1 characters and cut to that width</source>
        <translation>1 название метки длиннее %1 символов и обрезано до этой длины</translation>
    </message>
    <message numerus="yes">
        <source>%n mark names are longer than %1 characters and cut to that width</source>
        <translation>
            <numerusform>%n название метки длиннее %1 символов и обрезано до этой длины</numerusform>
            <numerusform>%n названия меток длиннее %1 символов и обрезаны до этой длины</numerusform>
            <numerusform>%n названий меток длиннее %1 символов и обрезаны до этой длины</numerusform>
        </translation>
    </message>
    <message>
        <source>Imported %1 marks from %2 files into &quot;%3&quot;</source>
        <translation>Импортировано меток: %1, из файлов: %2, в категорию «%3»</translation>
    </message>
    <message>
        <source> (%1 already there, skipped)</source>
        <translation> (уже имеющихся пропущено: %1)</translation>
    </message>
    <message>
        <source>%1: not an OziExplorer waypoint file (the first line is not &quot;%2 Version 1.1&quot;)</source>
        <translation>%1: это не файл путевых точек OziExplorer (первая строка не «%2 Version 1.1»)</translation>
    </message>
    <message>
        <source>the datum is &quot;%1&quot;, not WGS 84; coordinates are taken as they are</source>
        <translation>датум «%1», а не WGS 84; координаты взяты как есть</translation>
    </message>
    <message>
        <source>line %1</source>
        <translation>строка %1</translation>
    </message>
    <message>
        <source>fewer than 4 fields; skipped</source>
        <translation>меньше 4 полей; пропущено</translation>
    </message>
    <message>
        <source>the coordinates &quot;%1&quot;, &quot;%2&quot; are not numbers</source>
        <translation>координаты «%1», «%2» не являются числами</translation>
    </message>
    <message>
        <source>%1: the document holds %2 XML elements and texts and %3 attributes, more than an import reads (%4 MB in memory, the limit is %5 MB); nothing is imported</source>
        <translation>%1: в документе %2 элементов и текстов XML и %3 атрибутов, больше, чем читает импорт (%4 МБ в памяти, предел %5 МБ); ничего не импортировано</translation>
    </message>
    <message>
        <source>%1: not a well-formed XML document (%2 at byte %3)</source>
        <translation>%1: документ XML составлен неверно (%2 в байте %3)</translation>
    </message>
    <message>
        <source>%1: the XML document has no element</source>
        <translation>%1: в документе XML нет ни одного элемента</translation>
    </message>
    <message>
        <source>the document type declaration is ignored; its entities are not expanded</source>
        <translation>объявление типа документа пропущено; его сущности не раскрываются</translation>
    </message>
    <message>
        <source>the encoding &quot;%1&quot; is not known; the text is read as UTF-8</source>
        <translation>кодировка «%1» неизвестна; текст читается как UTF-8</translation>
    </message>
    <message>
        <source>Warning: %1
</source>
        <translation>Предупреждение: %1
</translation>
    </message>
    <message>
        <source>The project has no category to import into</source>
        <translation>В проекте нет категории для импорта</translation>
    </message>
    <message numerus="yes">
        <source>the category name is cut to %n characters: &quot;%1&quot;</source>
        <translation>
            <numerusform>название категории обрезано до %n символа: «%1»</numerusform>
            <numerusform>название категории обрезано до %n символов: «%1»</numerusform>
            <numerusform>название категории обрезано до %n символов: «%1»</numerusform>
        </translation>
    </message>
    <message>
        <source>en_US</source>
        <extracomment>The locale (language_COUNTRY) whose digit grouping and decimal separator the numbers shown on screen use.</extracomment>
        <translation>ru_RU</translation>
    </message>
    <message numerus="yes">
        <source>%n marks belong to no category and are not exported; open the project in the window to put them into the category &quot;%1&quot;</source>
        <translation>
            <numerusform>%n метка не относится ни к одной категории и не экспортируется; откройте проект в окне, чтобы поместить её в категорию «%1»</numerusform>
            <numerusform>%n метки не относятся ни к одной категории и не экспортируются; откройте проект в окне, чтобы поместить их в категорию «%1»</numerusform>
            <numerusform>%n меток не относятся ни к одной категории и не экспортируются; откройте проект в окне, чтобы поместить их в категорию «%1»</numerusform>
        </translation>
    </message>
    <message>
        <source>Track Files ( *.kml)|*.kml|All Files (*.* )|*.*</source>
        <translation>Файлы треков ( *.kml)|*.kml|Все файлы (*.* )|*.*</translation>
    </message>
    <message>
        <source>Track Files ( *.kmz)|*.kmz|All Files (*.* )|*.*</source>
        <translation>Файлы треков ( *.kmz)|*.kmz|Все файлы (*.* )|*.*</translation>
    </message>
    <message>
        <source>Track Files ( *.wpt)|*.wpt|All Files (*.* )|*.*</source>
        <translation>Файлы треков ( *.wpt)|*.wpt|Все файлы (*.* )|*.*</translation>
    </message>
    <message>
        <source>Map Files ( *.mp)|*.mp|All Files (*.* )|*.*</source>
        <translation>Файлы карт ( *.mp)|*.mp|Все файлы (*.* )|*.*</translation>
    </message>
    <message>
        <source>GPS Exchange Files ( *.gpx)|*.gpx|All Files (*.* )|*.*</source>
        <translation>Файлы обмена GPS ( *.gpx)|*.gpx|Все файлы (*.* )|*.*</translation>
    </message>
    <message numerus="yes">
        <source>Exported %n objects</source>
        <translation>
            <numerusform>Экспортирован %n объект</numerusform>
            <numerusform>Экспортировано %n объекта</numerusform>
            <numerusform>Экспортировано %n объектов</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>; %n marks left out (points that are not valid coordinates)</source>
        <translation>
            <numerusform>; %n метка пропущена (точки с недопустимыми координатами)</numerusform>
            <numerusform>; %n метки пропущено (точки с недопустимыми координатами)</numerusform>
            <numerusform>; %n меток пропущено (точки с недопустимыми координатами)</numerusform>
        </translation>
    </message>
    <message>
        <source>The folder &apos;%1&apos; holds no project: %2 and %3 are missing there.</source>
        <translation>В папке «%1» нет проекта: в ней отсутствуют %2 и %3.</translation>
    </message>
    <message>
        <source>The folder &apos;%1&apos; holds no project: %2 is missing there.</source>
        <translation>В папке «%1» нет проекта: в ней отсутствует %2.</translation>
    </message>
    <message>
        <source>There is no category for the new mark: add a category first</source>
        <translation>Нет категории для новой метки: сначала добавьте категорию</translation>
    </message>
    <message>
        <source>%1 (at byte %2: %3)</source>
        <translation>%1 (в байте %2: %3)</translation>
    </message>
    <message>
        <source>Mismatch in datapacket.</source>
        <translation>Несоответствие в пакете данных.</translation>
    </message>
    <message>
        <source>Datapacket contains no meta data.</source>
        <translation>Пакет данных не содержит метаданных.</translation>
    </message>
    <message>
        <source>Cannot perform this operation on a closed dataset</source>
        <translation>Невозможно выполнить эту операцию над закрытым набором данных</translation>
    </message>
    <message>
        <source>Invalid WIDTH &apos;%1&apos; of field &apos;%2&apos;</source>
        <translation>Недопустимое значение WIDTH «%1» у поля «%2»</translation>
    </message>
    <message>
        <source>A field definition has no name (attrname)</source>
        <translation>У описания поля нет имени (attrname)</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; has no type</source>
        <translation>У поля «%1» нет типа</translation>
    </message>
    <message>
        <source>Field &apos;%1&apos; is a nested table, which this program cannot read</source>
        <translation>Поле «%1» — вложенная таблица, которую эта программа не читает</translation>
    </message>
    <message>
        <source>Cannot read file &apos;%1&apos;: it is not a regular file</source>
        <translation>Не удаётся прочитать файл «%1»: это не обычный файл</translation>
    </message>
    <message>
        <source>&apos;%1&apos;: %2</source>
        <translation>«%1»: %2</translation>
    </message>
    <message>
        <source>Cannot open file %1</source>
        <translation>Не удаётся открыть файл %1</translation>
    </message>
    <message>
        <source>Not enough memory to read &apos;%1&apos; (%2 bytes)</source>
        <translation>Недостаточно памяти, чтобы прочитать «%1» (%2 байт)</translation>
    </message>
    <message>
        <source>Cannot write file %1</source>
        <translation>Не удаётся записать файл %1</translation>
    </message>
    <message>
        <source>Cannot write file &apos;%1&apos;: the file is read-only</source>
        <translation>Не удаётся записать файл «%1»: файл только для чтения</translation>
    </message>
    <message>
        <source>Cannot create file %1</source>
        <translation>Не удаётся создать файл %1</translation>
    </message>
    <message>
        <source>Cannot write file &apos;%1&apos;: it is closed</source>
        <translation>Не удаётся записать файл «%1»: он закрыт</translation>
    </message>
    <message>
        <source>Cannot replace file &apos;%1&apos;</source>
        <translation>Не удаётся заменить файл «%1»</translation>
    </message>
    <message>
        <source>Cannot replace file %1</source>
        <translation>Не удаётся заменить файл %1</translation>
    </message>
    <message>
        <source>A record is too large</source>
        <translation>Запись слишком велика</translation>
    </message>
    <message>
        <source>%1: the dropped marks have fewer fields than this table</source>
        <translation>%1: у перетащенных меток меньше полей, чем в этой таблице</translation>
    </message>
    <message>
        <source>Cannot open the project directory &apos;%1&apos;: %2</source>
        <translation>Не удаётся открыть папку проекта «%1»: %2</translation>
    </message>
    <message>
        <source>Create Backup File Error</source>
        <translation>Ошибка создания резервной копии</translation>
    </message>
    <message>
        <source>Edit Marks</source>
        <translation>Правка меток</translation>
    </message>
    <message>
        <source>Project :</source>
        <translation>Проект :</translation>
    </message>
    <message>
        <source>Cannot load the icon image &apos;%1&apos;: %2</source>
        <translation>Не удаётся загрузить изображение значка «%1»: %2</translation>
    </message>
    <message>
        <source>The tables changed on disk and cannot be merged: &apos;%1&apos; cannot be read: %2</source>
        <translation>Таблицы изменились на диске, и их нельзя объединить: не удаётся прочитать «%1»: %2</translation>
    </message>
    <message>
        <source>The tables changed on disk and cannot be merged: &apos;%1&apos;: %2</source>
        <translation>Таблицы изменились на диске, и их нельзя объединить: «%1»: %2</translation>
    </message>
    <message>
        <source>The tables changed on disk and cannot be merged: the marks were renumbered here (Reindex), and &apos;%1&apos; was saved by another program since</source>
        <translation>Таблицы изменились на диске, и их нельзя объединить: метки здесь были перенумерованы, а «%1» с тех пор сохранён другой программой</translation>
    </message>
    <message>
        <source>Cannot write the recovery journal %1</source>
        <translation>Не удаётся записать журнал восстановления %1</translation>
    </message>
    <message>
        <source>Cannot create the folder of the recovery journal &apos;%1&apos;: %2</source>
        <translation>Не удаётся создать папку журнала восстановления «%1»: %2</translation>
    </message>
    <message>
        <source>Cannot create the recovery journal %1</source>
        <translation>Не удаётся создать журнал восстановления %1</translation>
    </message>
    <message>
        <source>Cannot replace the recovery journal %1</source>
        <translation>Не удаётся заменить журнал восстановления %1</translation>
    </message>
    <message>
        <source>&apos;%1&apos; is no recovery journal</source>
        <translation>«%1» не является журналом восстановления</translation>
    </message>
    <message>
        <source>%1: Cannot renumber the marks: %2</source>
        <translation>%1: не удаётся перенумеровать метки: %2</translation>
    </message>
    <message>
        <source>A point placed on the map has no valid coordinates</source>
        <translation>У точки, поставленной на карте, нет допустимых координат</translation>
    </message>
    <message>
        <source>A mark on the map needs at least %1 points</source>
        <translation>Метке на карте нужно не меньше %1 точек</translation>
    </message>
    <message>
        <source>Opening the project</source>
        <translation>Открытие проекта</translation>
    </message>
    <message>
        <source>Exporting</source>
        <translation>Экспорт</translation>
    </message>
    <message>
        <source>Adding marks</source>
        <translation>Добавление меток</translation>
    </message>
    <message>
        <source>Reading files</source>
        <translation>Чтение файлов</translation>
    </message>
    <message>
        <source>Saving</source>
        <translation>Сохранение</translation>
    </message>
    <message>
        <source>&apos;%1&apos; has %2 other name(s) (hard links): saving writes a new file in its place, and its other names keep the old content</source>
        <translation>У файла «%1» есть другие имена (жёсткие ссылки): %2. Сохранение запишет на его место новый файл, а другие имена останутся со старым содержимым</translation>
    </message>
    <message>
        <source>%1: Cannot save the table to &apos;%2&apos;: it holds the data of %3</source>
        <translation>%1: не удаётся сохранить таблицу в «%2»: в ней данные из %3</translation>
    </message>
    <message>
        <source>no file of this project</source>
        <translation>файла не из этого проекта</translation>
    </message>
    <message>
        <source>Cannot remove file %1</source>
        <translation>Не удаётся удалить файл %1</translation>
    </message>
    <message>
        <source>Cannot complete the interrupted save of %1</source>
        <translation>Не удаётся завершить прерванное сохранение %1</translation>
    </message>
    <message>
        <source>An interrupted save of both tables was completed.</source>
        <translation>Прерванное сохранение обеих таблиц завершено.</translation>
    </message>
    <message>
        <source>An interrupted save was dropped: its files were incomplete.</source>
        <translation>Прерванное сохранение отброшено: его файлы были неполными.</translation>
    </message>
    <message>
        <source>Cannot open folder %1</source>
        <translation>Не удаётся открыть папку %1</translation>
    </message>
    <message>
        <source>Cannot write folder %1</source>
        <translation>Не удаётся записать папку %1</translation>
    </message>
    <message>
        <source>Cannot replace file %1; the save is completed when the project is opened again</source>
        <translation>Не удаётся заменить файл %1; сохранение будет завершено при следующем открытии проекта</translation>
    </message>
    <message>
        <source>saved, but %1</source>
        <translation>сохранено, но %1</translation>
    </message>
    <message>
        <source>1 temporary file of interrupted saves removed.</source>
        <translation>Удалён 1 временный файл прерванных сохранений.</translation>
    </message>
    <message numerus="yes">
        <source>%n temporary files of interrupted saves removed.</source>
        <translation>
            <numerusform>Удалён %n временный файл прерванных сохранений.</numerusform>
            <numerusform>Удалены %n временных файла прерванных сохранений.</numerusform>
            <numerusform>Удалено %n временных файлов прерванных сохранений.</numerusform>
        </translation>
    </message>
    <message>
        <source>category &quot;%1&quot;</source>
        <translation>категория «%1»</translation>
    </message>
    <message>
        <source>mark &quot;%1&quot;</source>
        <translation>метка «%1»</translation>
    </message>
    <message>
        <source>the table on disk has %1 fields instead of %2</source>
        <translation>в таблице на диске %1 полей вместо %2</translation>
    </message>
    <message>
        <source>field &apos;%1&apos; is defined otherwise on disk</source>
        <translation>поле «%1» на диске описано иначе</translation>
    </message>
    <message>
        <source>the records were renumbered elsewhere since they were read, and a record changed here (id %1) cannot be told apart by its content</source>
        <translation>записи перенумерованы в другом месте после чтения, и изменённую здесь запись (id %1) нельзя однозначно найти по содержимому</translation>
    </message>
    <message>
        <source>the table has no id field</source>
        <translation>в таблице нет поля id</translation>
    </message>
    <message>
        <source>a changed record has no id</source>
        <translation>у изменённой записи нет id</translation>
    </message>
</context>
<context>
    <name>waybook::BulkEdits</name>
    <message>
        <source>Set icon…</source>
        <translation>Задать значок…</translation>
    </message>
    <message>
        <source>Visible</source>
        <translation>Показывать</translation>
    </message>
    <message>
        <source>Hidden</source>
        <translation>Скрывать</translation>
    </message>
    <message>
        <source>Set scales…</source>
        <translation>Задать масштабы…</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>Move to category</source>
        <translation>Перенести в категорию</translation>
    </message>
    <message>
        <source>show 1 mark</source>
        <translation>показ 1 метки</translation>
    </message>
    <message numerus="yes">
        <source>show %n marks</source>
        <translation>
            <numerusform>показ %n метки</numerusform>
            <numerusform>показ %n меток</numerusform>
            <numerusform>показ %n меток</numerusform>
        </translation>
    </message>
    <message>
        <source>hide 1 mark</source>
        <translation>скрытие 1 метки</translation>
    </message>
    <message numerus="yes">
        <source>hide %n marks</source>
        <translation>
            <numerusform>скрытие %n метки</numerusform>
            <numerusform>скрытие %n меток</numerusform>
            <numerusform>скрытие %n меток</numerusform>
        </translation>
    </message>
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
    <message>
        <source>set icon of 1 mark</source>
        <translation>смена значка 1 метки</translation>
    </message>
    <message numerus="yes">
        <source>set icon of %n marks</source>
        <translation>
            <numerusform>смена значка %n метки</numerusform>
            <numerusform>смена значка %n меток</numerusform>
            <numerusform>смена значка %n меток</numerusform>
        </translation>
    </message>
    <message>
        <source>remove icon of 1 mark</source>
        <translation>удаление значка 1 метки</translation>
    </message>
    <message numerus="yes">
        <source>remove icon of %n marks</source>
        <translation>
            <numerusform>удаление значка %n метки</numerusform>
            <numerusform>удаление значка %n меток</numerusform>
            <numerusform>удаление значка %n меток</numerusform>
        </translation>
    </message>
    <message>
        <source>set scales of 1 mark</source>
        <translation>смена масштабов 1 метки</translation>
    </message>
    <message numerus="yes">
        <source>set scales of %n marks</source>
        <translation>
            <numerusform>смена масштабов %n метки</numerusform>
            <numerusform>смена масштабов %n меток</numerusform>
            <numerusform>смена масштабов %n меток</numerusform>
        </translation>
    </message>
    <message>
        <source>1 mark</source>
        <translation>1 метка</translation>
    </message>
    <message numerus="yes">
        <source>%n marks</source>
        <translation>
            <numerusform>%n метка</numerusform>
            <numerusform>%n метки</numerusform>
            <numerusform>%n меток</numerusform>
        </translation>
    </message>
    <message>
        <source>Changing %1...</source>
        <translation>Изменение: %1...</translation>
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
    <message>
        <source>&quot;%1&quot;</source>
        <extracomment>A record&apos;s name in quotes.</extracomment>
        <translation>«%1»</translation>
    </message>
</context>
<context>
    <name>waybook::FindBar</name>
    <message>
        <source>Find</source>
        <translation>Найти</translation>
    </message>
    <message>
        <source>%1%2 of %3</source>
        <extracomment>Marks found, &quot;…&quot; while the search goes on, and all marks: &quot;12… of 1,000&quot;.</extracomment>
        <translation>%1%2 из %3</translation>
    </message>
</context>
<context>
    <name>waybook::IconPickerDialog</name>
    <message>
        <source>Set icon</source>
        <translation>Выбор значка</translation>
    </message>
    <message>
        <source>Type to filter by name</source>
        <translation>Введите часть имени для отбора</translation>
    </message>
    <message>
        <source>No icon</source>
        <translation>Без значка</translation>
    </message>
</context>
<context>
    <name>waybook::MapPanel</name>
    <message>
        <source>Hide &amp;Google</source>
        <translation>Скрыть &amp;карту</translation>
    </message>
    <message>
        <source>Show &amp;Google</source>
        <translation>Показать &amp;карту</translation>
    </message>
    <message>
        <source>All marks</source>
        <translation>Все метки</translation>
    </message>
    <message>
        <source>Current category</source>
        <translation>Текущая категория</translation>
    </message>
    <message>
        <source>Fit all</source>
        <translation>Показать все</translation>
    </message>
    <message>
        <source>Fit the map to the marks it shows</source>
        <translation>Вписать в карту все показываемые метки</translation>
    </message>
    <message>
        <source>Fit category</source>
        <translation>Показать категорию</translation>
    </message>
    <message>
        <source>Fit the map to the marks of the current category</source>
        <translation>Вписать в карту метки текущей категории</translation>
    </message>
    <message>
        <source>Fit selection</source>
        <translation>Показать выделенные</translation>
    </message>
    <message>
        <source>Fit the map to the marks of the selected rows</source>
        <translation>Вписать в карту метки выделенных строк</translation>
    </message>
    <message>
        <source>No map tiles: the tile URL template of %1 has the unknown key %2 (known are {z}, {x}, {y}, {-y}, {s} and {r}): %3</source>
        <translation>Нет фрагментов карты: в шаблоне адреса фрагментов из %1 неизвестный ключ %2 (известны {z}, {x}, {y}, {-y}, {s} и {r}): %3</translation>
    </message>
    <message>
        <source>the program</source>
        <translation>программы</translation>
    </message>
    <message>
        <source>The map preview is not available.
</source>
        <translation>Просмотр карты недоступен.
</translation>
    </message>
    <message>
        <source>Road map</source>
        <translation>Дорожная карта</translation>
    </message>
    <message>
        <source>the variable WAYBOOK_TILE_URL</source>
        <translation>переменной WAYBOOK_TILE_URL</translation>
    </message>
    <message>
        <source>[map] tileUrl in %1</source>
        <translation>[map] tileUrl в %1</translation>
    </message>
</context>
<context>
    <name>waybook::MarkMeasureLabel</name>
    <message>
        <source>1 point</source>
        <translation>1 точка</translation>
    </message>
    <message numerus="yes">
        <source>%n points</source>
        <translation>
            <numerusform>%n точка</numerusform>
            <numerusform>%n точки</numerusform>
            <numerusform>%n точек</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 km</source>
        <translation>%1 км</translation>
    </message>
    <message>
        <source>%1 m</source>
        <translation>%1 м</translation>
    </message>
    <message>
        <source>%1 km²</source>
        <translation>%1 км²</translation>
    </message>
    <message>
        <source>%1 ha</source>
        <translation>%1 га</translation>
    </message>
    <message>
        <source>%1 m²</source>
        <translation>%1 м²</translation>
    </message>
    <message>
        <source>No points</source>
        <translation>Нет точек</translation>
    </message>
    <message>
        <source>Point</source>
        <translation>Точка</translation>
    </message>
    <message>
        <source>Point %1, %2</source>
        <extracomment>Latitude and longitude; a language whose decimal separator is a comma separates them otherwise.</extracomment>
        <translation>Точка %1; %2</translation>
    </message>
    <message>
        <source>Path, %1</source>
        <translation>Линия, %1</translation>
    </message>
    <message>
        <source>Path, %1, %2</source>
        <translation>Линия, %1, %2</translation>
    </message>
    <message>
        <source>Area, %1</source>
        <translation>Область, %1</translation>
    </message>
    <message>
        <source>Area, %1, %2 (perimeter %3)</source>
        <translation>Область, %1, %2 (периметр %3)</translation>
    </message>
</context>
<context>
    <name>waybook::MarksOnMap</name>
    <message>
        <source>move of &quot;%1&quot; on the map</source>
        <translation>перемещение «%1» на карте</translation>
    </message>
    <message>
        <source>change of the vertices of &quot;%1&quot;</source>
        <translation>изменение вершин «%1»</translation>
    </message>
</context>
<context>
    <name>waybook::ScalesDialog</name>
    <message>
        <source>as it is</source>
        <translation>без изменений</translation>
    </message>
    <message>
        <source>Set scales</source>
        <translation>Задать масштабы</translation>
    </message>
</context>
<context>
    <name>waybook::TfrmMain</name>
    <message>
        <source>The tables changed on disk: &quot;Load&quot; shows them; &quot;Save&quot; merges your changes into them</source>
        <translation>Таблицы изменились на диске: «Загрузить» покажет их; «Сохранить» объединит с ними ваши изменения</translation>
    </message>
    <message numerus="yes">
        <source>%n warnings:</source>
        <translation>
            <numerusform>%n предупреждение:</numerusform>
            <numerusform>%n предупреждения:</numerusform>
            <numerusform>%n предупреждений:</numerusform>
        </translation>
    </message>
    <message>
        <source>&amp;Load</source>
        <translation>&amp;Загрузить</translation>
    </message>
    <message>
        <source>&amp;Open…</source>
        <translation>&amp;Открыть…</translation>
    </message>
    <message>
        <source>Open &amp;Recent</source>
        <translation>Не&amp;давние</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Сохранить</translation>
    </message>
    <message>
        <source>E&amp;xport</source>
        <translation>&amp;Экспорт</translation>
    </message>
    <message>
        <source>Visible to KML</source>
        <translation>Видимые в KML</translation>
    </message>
    <message>
        <source>Visible to KMZ</source>
        <translation>Видимые в KMZ</translation>
    </message>
    <message>
        <source>Visible to WPT</source>
        <translation>Видимые в WPT</translation>
    </message>
    <message>
        <source>Visible to MP</source>
        <translation>Видимые в MP</translation>
    </message>
    <message>
        <source>Visible to GPX</source>
        <translation>Видимые в GPX</translation>
    </message>
    <message>
        <source>&amp;Import</source>
        <translation>&amp;Импорт</translation>
    </message>
    <message>
        <source>Unsaved changes are not journaled: %1</source>
        <translation>Несохранённые изменения не записываются в журнал: %1</translation>
    </message>
    <message>
        <source>Find…</source>
        <translation>Найти…</translation>
    </message>
    <message>
        <source>Rein&amp;dex</source>
        <translation>Перену&amp;меровать</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Новое окно</translation>
    </message>
    <message>
        <source>Show &amp;Google</source>
        <translation>Показать &amp;карту</translation>
    </message>
    <message>
        <source>New mark on map</source>
        <translation>Новая метка на карте</translation>
    </message>
    <message>
        <source>Point</source>
        <translation>Точка</translation>
    </message>
    <message>
        <source>Path</source>
        <translation>Линия</translation>
    </message>
    <message>
        <source>Area</source>
        <translation>Область</translation>
    </message>
    <message>
        <source>Export To Kml</source>
        <translation>Экспорт в KML</translation>
    </message>
    <message>
        <source>Export To Wpt</source>
        <translation>Экспорт в WPT</translation>
    </message>
    <message>
        <source>Export To Kmz</source>
        <translation>Экспорт в KMZ</translation>
    </message>
    <message>
        <source>Export To Gpx</source>
        <translation>Экспорт в GPX</translation>
    </message>
    <message>
        <source>Cannot remove &apos;%1&apos;: %2</source>
        <translation>Не удаётся удалить «%1»: %2</translation>
    </message>
    <message>
        <source>The journal of unsaved changes was damaged at its end: the changes before the damage were restored.</source>
        <translation>Журнал несохранённых изменений повреждён в конце: изменения до места повреждения восстановлены.</translation>
    </message>
    <message>
        <source>Some unsaved changes could not be restored: their marks changed on disk meanwhile.</source>
        <translation>Часть несохранённых изменений восстановить не удалось: их метки тем временем изменились на диске.</translation>
    </message>
    <message numerus="yes">
        <source> (and %n more)</source>
        <translation>
            <numerusform> (и ещё %n)</numerusform>
            <numerusform> (и ещё %n)</numerusform>
            <numerusform> (и ещё %n)</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n marks belong to no category, so no category shows them. Put them into the category &quot;%1&quot;?</source>
        <translation>
            <numerusform>%n метка не относится ни к одной категории и поэтому нигде не показывается. Поместить её в категорию «%1»?</numerusform>
            <numerusform>%n метки не относятся ни к одной категории и поэтому нигде не показываются. Поместить их в категорию «%1»?</numerusform>
            <numerusform>%n меток не относятся ни к одной категории и поэтому нигде не показываются. Поместить их в категорию «%1»?</numerusform>
        </translation>
    </message>
    <message>
        <source>Save all the same?</source>
        <translation>Всё равно сохранить?</translation>
    </message>
    <message>
        <source>Changed here and there, kept as changed here:</source>
        <translation>Изменено и здесь, и там, оставлено в здешнем виде:</translation>
    </message>
    <message>
        <source>Deleted here but kept, as marks were added to them elsewhere:</source>
        <translation>Удалено здесь, но оставлено, так как в другом месте в них добавлены метки:</translation>
    </message>
    <message>
        <source>The tables had changed on disk; your changes were merged into them.</source>
        <translation>Таблицы изменились на диске; ваши изменения объединены с ними.</translation>
    </message>
    <message>
        <source>(none)</source>
        <translation>(нет)</translation>
    </message>
    <message>
        <source>Reindex renumbers the marks and ends the edit history: what was done before can no longer be undone. Go on?</source>
        <translation>Перенумерация меняет номера меток и очищает историю правки: сделанное раньше уже нельзя будет отменить. Продолжить?</translation>
    </message>
    <message>
        <source>Open a project and pick a category to import into.</source>
        <translation>Откройте проект и выберите категорию для импорта.</translation>
    </message>
    <message>
        <source>Importing...</source>
        <translation>Импорт...</translation>
    </message>
    <message numerus="yes">
        <source>import of %n marks</source>
        <translation>
            <numerusform>импорт %n метки</numerusform>
            <numerusform>импорт %n меток</numerusform>
            <numerusform>импорт %n меток</numerusform>
        </translation>
    </message>
    <message>
        <source>1 mark belongs to no category, so no category shows it. Put them into the category &quot;%1&quot;?</source>
        <translation>1 метка не относится ни к одной категории и поэтому нигде не показывается. Поместить её в категорию «%1»?</translation>
    </message>
    <message>
        <source>Map area</source>
        <translation>Область карты</translation>
    </message>
    <message>
        <source>Opening %1...</source>
        <translation>Открытие %1...</translation>
    </message>
    <message>
        <source>Saving...</source>
        <translation>Сохранение...</translation>
    </message>
    <message>
        <source>Renumbering the marks...</source>
        <translation>Перенумерация меток...</translation>
    </message>
    <message>
        <source>Exporting...</source>
        <translation>Экспорт...</translation>
    </message>
    <message numerus="yes">
        <source>Adding %n marks...</source>
        <translation>
            <numerusform>Добавление %n метки...</numerusform>
            <numerusform>Добавление %n меток...</numerusform>
            <numerusform>Добавление %n меток...</numerusform>
        </translation>
    </message>
    <message>
        <source>Reading %1</source>
        <translation>Чтение %1</translation>
    </message>
    <message>
        <source> (%1 of %2)</source>
        <translation> (%1 из %2)</translation>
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
