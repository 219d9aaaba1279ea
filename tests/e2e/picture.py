"""RGB pictures for the end-to-end tests: PPM files, crops, pixel-by-pixel comparison, and the
board's expected drawing (empty board, cell discs, the generation rule on the 32 x 25 torus)."""

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)
SKY_BLUE = (166, 202, 240)

COLUMNS = 32
ROWS = 25
BOARD = (15, 15, 655, 515)  # left, top, right, bottom (exclusive) in client pixels
CLIENT_WIDTH = 677
CLIENT_HEIGHT = 545
LABEL_ROW = 515  # the label row starts here; above it the client area is board and sky blue


class Picture:
    """A width x height RGB picture, rows top to bottom, 3 bytes a pixel."""

    def __init__(self, width, height, data=None):
        self.width = width
        self.height = height
        self.data = bytearray(data) if data is not None else bytearray(width * height * 3)
        if len(self.data) != width * height * 3:
            raise ValueError(f"{len(self.data)} bytes for a {width} x {height} picture")

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def set_pixel(self, x, y, rgb):
        i = (y * self.width + x) * 3
        self.data[i:i + 3] = bytes(rgb)

    def row(self, y, x0=0, x1=None):
        x1 = self.width if x1 is None else x1
        start = (y * self.width) * 3
        return bytes(self.data[start + x0 * 3:start + x1 * 3])

    def crop(self, left, top, width, height):
        if left < 0 or top < 0 or left + width > self.width or top + height > self.height:
            raise ValueError(f"crop {width} x {height} at ({left}, {top}) leaves the "
                             f"{self.width} x {self.height} picture")
        out = bytearray()
        for y in range(top, top + height):
            out += self.row(y, left, left + width)
        return Picture(width, height, out)

    def copy(self):
        return Picture(self.width, self.height, self.data)

    def count(self, rgb, x0, y0, x1, y1):
        """How many pixels of the box [x0, x1) x [y0, y1) have the colour rgb."""
        return sum(1 for y in range(y0, y1) for x in range(x0, x1) if self.pixel(x, y) == rgb)


def read_ppm(path):
    with open(path, "rb") as f:
        blob = f.read()
    return parse_ppm(blob, path)


def parse_ppm(blob, name="picture"):
    fields = []
    i = 0
    while len(fields) < 4:
        while i < len(blob) and blob[i:i + 1].isspace():
            i += 1
        if blob[i:i + 1] == b"#":
            while i < len(blob) and blob[i:i + 1] != b"\n":
                i += 1
            continue
        start = i
        while i < len(blob) and not blob[i:i + 1].isspace():
            i += 1
        if start == i:
            raise ValueError(f"{name}: short PPM header")
        fields.append(blob[start:i])
    i += 1  # the one whitespace byte after the maximum value
    if fields[0] != b"P6" or fields[3] != b"255":
        raise ValueError(f"{name}: not an 8-bit P6 picture ({fields[0]!r}, max {fields[3]!r})")
    width, height = int(fields[1]), int(fields[2])
    data = blob[i:i + width * height * 3]
    if len(data) != width * height * 3:
        raise ValueError(f"{name}: {len(data)} bytes of pixels for {width} x {height}")
    return Picture(width, height, data)


def write_ppm(picture, path):
    with open(path, "wb") as f:
        f.write(b"P6\n%d %d\n255\n" % (picture.width, picture.height))
        f.write(picture.data)


def same(got, expected, box):
    """Whether got equals expected on box (x0, y0, x1, y1, exclusive ends)."""
    x0, y0, x1, y1 = box
    if (got.width, got.height) != (expected.width, expected.height):
        return False
    return all(got.row(y, x0, x1) == expected.row(y, x0, x1) for y in range(y0, y1))


def first_difference(got, expected, box):
    """None when got equals expected on box (x0, y0, x1, y1, exclusive ends), else a text naming
    the first differing pixel (row by row) and how many differ."""
    x0, y0, x1, y1 = box
    if (got.width, got.height) != (expected.width, expected.height):
        return f"size {got.width} x {got.height}, expected {expected.width} x {expected.height}"
    first = None
    differing = 0
    for y in range(y0, y1):
        a, b = got.row(y, x0, x1), expected.row(y, x0, x1)
        if a == b:
            continue
        for x in range(x0, x1):
            pa, pb = a[(x - x0) * 3:(x - x0) * 3 + 3], b[(x - x0) * 3:(x - x0) * 3 + 3]
            if pa != pb:
                differing += 1
                if first is None:
                    first = (x, y, tuple(pa), tuple(pb))
    if first is None:
        return None
    x, y, pa, pb = first
    return f"first differing pixel ({x}, {y}): got RGB{pa}, expected RGB{pb}; {differing} pixels differ"


def read_disc(path):
    """The 18 x 18 disc of one cell: a list of 18 strings of '#', 'o' and '.'."""
    with open(path, encoding="utf-8") as f:
        lines = [line.rstrip("\n") for line in f]
    for n, line in enumerate(lines):
        words = line.split()
        if len(words) == 3 and words[0] == "ellipse":
            width, height = int(words[1]), int(words[2])
            rows = lines[n + 1:n + 1 + height]
            if len(rows) != height or any(len(r) != width or set(r) - set("#o.") for r in rows):
                raise ValueError(f"{path}: malformed {width} x {height} disc")
            return rows
    raise ValueError(f"{path}: no 'ellipse W H' header")


def draw_disc(picture, disc, column, row, origin, pen, brush):
    """The disc of cell (column, row) whose box starts at origin + (20 column + 16, 20 row + 16)."""
    ox, oy = origin
    left, top = ox + 20 * column + 16, oy + 20 * row + 16
    for dy, line in enumerate(disc):
        for dx, mark in enumerate(line):
            if mark == "#":
                picture.set_pixel(left + dx, top + dy, pen)
            elif mark == "o":
                picture.set_pixel(left + dx, top + dy, brush)


class BoardDrawing:
    """The board as the program draws it: Set points leaves the pen black; a live cell is the
    black brush's disc outlined in the current pen; a dead cell turns the pen white and draws a
    white disc, so every live cell drawn after it has a white outline."""

    def __init__(self, empty, disc):
        self.picture = empty.copy()
        self.disc = disc
        self.pen = BLACK

    def live(self, column, row):
        draw_disc(self.picture, self.disc, column, row, (0, 0), self.pen, BLACK)

    def dead(self, column, row):
        self.pen = WHITE
        draw_disc(self.picture, self.disc, column, row, (0, 0), WHITE, WHITE)

    def toggle(self, cells, column, row):
        """A click on cell (column, row) of the set of live cells."""
        if (column, row) in cells:
            cells.remove((column, row))
            self.dead(column, row)
        else:
            cells.add((column, row))
            self.live(column, row)

    def generation(self, live):
        """Every cell redrawn, dead or live. With the pen already white the order of the cells
        does not show; with it black the first live cells would keep a black outline."""
        if self.pen != WHITE:
            raise ValueError("a generation drawn with the pen still black depends on the order of the cells")
        for row in range(ROWS):
            for column in range(COLUMNS):
                if (column, row) in live:
                    self.live(column, row)
                else:
                    self.dead(column, row)

    def snapshot(self):
        return self.picture.copy()


def step(live):
    """One generation of B3/S23 on the 32 x 25 torus; live is a set of (column, row)."""
    counts = {}
    for column, row in live:
        for dc in (-1, 0, 1):
            for dr in (-1, 0, 1):
                if dc or dr:
                    key = ((column + dc) % COLUMNS, (row + dr) % ROWS)
                    counts[key] = counts.get(key, 0) + 1
    return {cell for cell, n in counts.items() if n == 3 or (n == 2 and cell in live)}
