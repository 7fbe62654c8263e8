// java made.java KIND IN OUT: the table's files written by Java's own BMP
// writer (ImageIO), from the game's 8-bit bitmap IN.
//   rle8: the bitmap as it is, in runs of RLE8; rle4: its first 16 colours, the
//   others folded onto them, in runs and stretches of RLE4; rle4runs: its
//   shape in one colour, in runs of RLE4 only; fields: true colour, 32 bits
//   in bit fields; rgb: true colour as the writer writes it by default.
import java.awt.image.BufferedImage;
import java.awt.image.IndexColorModel;
import java.io.File;
import javax.imageio.IIOImage;
import javax.imageio.ImageIO;
import javax.imageio.ImageWriteParam;
import javax.imageio.ImageWriter;
import javax.imageio.stream.ImageOutputStream;

class made {
    public static void main(String[] args) throws Exception {
        String kind = args[0];
        BufferedImage in = ImageIO.read(new File(args[1]));
        BufferedImage image = in;
        String compression = null;
        if (kind.equals("rle8")) {
            compression = "BI_RLE8";
        } else if (kind.startsWith("rle4")) {
            IndexColorModel p = (IndexColorModel) in.getColorModel();
            byte[] r = new byte[16], g = new byte[16], b = new byte[16];
            for (int i = 0; i < 16; i++) {
                r[i] = (byte) p.getRed(i);
                g[i] = (byte) p.getGreen(i);
                b[i] = (byte) p.getBlue(i);
            }
            image = new BufferedImage(in.getWidth(), in.getHeight(), BufferedImage.TYPE_BYTE_BINARY,
                                      new IndexColorModel(4, 16, r, g, b));
            for (int y = 0; y < in.getHeight(); y++)
                for (int x = 0; x < in.getWidth(); x++) {
                    int i = in.getRaster().getSample(x, y, 0);
                    image.getRaster().setSample(x, y, 0, kind.equals("rle4runs") ? (i == 0 ? 0 : 15) : i < 16 ? i : 1 + i % 15);
                }
            compression = "BI_RLE4";
        } else {
            image = new BufferedImage(in.getWidth(), in.getHeight(), BufferedImage.TYPE_INT_RGB);
            image.getGraphics().drawImage(in, 0, 0, null);
            if (kind.equals("fields"))
                compression = "BI_BITFIELDS";
        }
        ImageWriter writer = ImageIO.getImageWritersByFormatName("bmp").next();
        ImageWriteParam param = writer.getDefaultWriteParam();
        if (compression != null) {
            param.setCompressionMode(ImageWriteParam.MODE_EXPLICIT);
            param.setCompressionType(compression);
        }
        try (ImageOutputStream out = ImageIO.createImageOutputStream(new File(args[2]))) {
            writer.setOutput(out);
            writer.write(null, new IIOImage(image, null, null), param);
        }
    }
}
